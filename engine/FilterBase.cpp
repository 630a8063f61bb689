#include "engine/FilterBase.h"

#include "engine/CentsToRatioTable.h"

FilterBase::FilterBase (juce::AudioProcessorValueTreeState& parameterTree, float rate)
    : corvane::AudioProcessorBase (parameterTree, rate)
{
    CentsToRatioTable::centre(); // built here, never first on the audio thread
}

FilterBase::~FilterBase() = default;

void FilterBase::setBuffer (int index, float* address) noexcept
{
    switch (index)
    {
        case inputBuffer:      input = address; break;
        case outputBuffer:     output = address; break;
        case modulationBuffer: modulation = address; break;
        case keyTrackFactor:   keyTrackAddress = address; break;
        default: break;
    }
}

float FilterBase::centsToRatio (int cents) noexcept
{
    return centsToRatioTable[juce::jlimit (CentsToRatioTable::lowest, CentsToRatioTable::highest, cents)];
}

const float* FilterBase::centsTableCentre() noexcept
{
    return CentsToRatioTable::centre();
}
