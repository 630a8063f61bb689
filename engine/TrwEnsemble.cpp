#include "engine/TrwEnsemble.h"

TrwEnsemble::TrwEnsemble (juce::AudioProcessorValueTreeState& parameterTree, kvl::TimeInfo& timeInfo, float rate)
    : corvane::AudioProcessorBase (parameterTree, rate), time (timeInfo)
{
}

void TrwEnsemble::setChannels (const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight) noexcept
{
    inputs[0] = inputLeft;
    inputs[1] = inputRight;
    outputs[0] = outputLeft;
    outputs[1] = outputRight;
}

void TrwEnsemble::process (int numSamples)
{
    processQueuedParameters (numSamples);
    trace.record (inputs, 2, 0, numSamples);

    for (int c = 0; c < 2; ++c)
        if (outputs[c] != nullptr && inputs[c] != nullptr && outputs[c] != inputs[c])
            std::copy (inputs[c], inputs[c] + numSamples, outputs[c]);
}
