#include "engine/FilterBase.h"

#include <array>
#include <cmath>

namespace
{
// Same contract as the voice's cents table: entry c + 9600 is 1.000577789506555^c as float.
struct CentsRatios
{
    CentsRatios()
    {
        for (int c = -9600; c < 9600; ++c)
            ratios[static_cast<size_t> (c + 9600)] = static_cast<float> (std::pow (1.000577789506555, static_cast<double> (c)));
    }

    std::array<float, 19200> ratios {};
};

const CentsRatios& centsRatios()
{
    static const CentsRatios table;
    return table;
}
} // namespace

FilterBase::FilterBase (juce::AudioProcessorValueTreeState& parameterTree, float rate)
    : corvane::AudioProcessorBase (parameterTree, rate)
{
    centsRatios(); // built here, never first on the audio thread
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
    return centsRatios().ratios[static_cast<size_t> (juce::jlimit (-9600, 9599, cents) + 9600)];
}

const float* FilterBase::centsTableCentre() noexcept
{
    return centsRatios().ratios.data() + 9600;
}
