#include "engine/PhaserFx.h"

PhaserFx::PhaserFx (juce::AudioProcessorValueTreeState& parameterTree, kvl::TimeInfo& timeInfo, double rate)
    : corvane::AudioProcessorBase (parameterTree, rate), time (timeInfo)
{
}

bool PhaserFx::isSynchronised() const
{
    if (auto* p = parameters.getRawParameterValue ("PhaserSync"))
        return p->load() != 0.0f;

    return false;
}
