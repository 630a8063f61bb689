#include "engine/TrwEnsemble.h"

TrwEnsemble::TrwEnsemble (juce::AudioProcessorValueTreeState& parameterTree, kvl::TimeInfo& timeInfo, double rate)
    : corvane::AudioProcessorBase (parameterTree, rate), time (timeInfo)
{
}
