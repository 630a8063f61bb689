#include "engine/PhaserFx.h"

PhaserFx::PhaserFx (juce::AudioProcessorValueTreeState& parameterTree, kvl::TimeInfo& timeInfo, float rate)
    : corvane::AudioProcessorBase (parameterTree, rate), time (timeInfo)
{
}

void PhaserFx::process (int startSample, int numSamples, juce::AudioBuffer<float>& buffer)
{
    processQueuedParameters (numSamples);
    trace.record (buffer, startSample, numSamples);
}

void PhaserFx::setTempo (float bpm)
{
    tempo = bpm;
}

bool PhaserFx::isSynchronised() const
{
    if (auto* p = parameters.getRawParameterValue ("PhaserSync"))
        return p->load() != 0.0f;

    return false;
}
