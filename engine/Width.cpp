#include "engine/Width.h"

Width::Width (int delaySamples, juce::AudioProcessorValueTreeState& parameterTree, double rate)
    : corvane::AudioProcessorBase (parameterTree, rate), delay (delaySamples)
{
}
