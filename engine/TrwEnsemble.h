#pragma once

#include "core/AudioProcessorBase.h"
#include "core/TimeInfo.h"

/** Ensemble 1: the eight-line string ensemble. */
class TrwEnsemble : public corvane::AudioProcessorBase
{
public:
    TrwEnsemble (juce::AudioProcessorValueTreeState& parameterTree, kvl::TimeInfo& timeInfo, double sampleRate);

private:
    kvl::TimeInfo& time;
};
