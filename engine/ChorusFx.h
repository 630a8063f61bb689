#pragma once

#include "core/AudioProcessorBase.h"

/** The oversampled four-mode chorus. */
class ChorusFx : public corvane::AudioProcessorBase
{
public:
    explicit ChorusFx (juce::AudioProcessorValueTreeState& parameterTree);
};
