#pragma once

#include "core/ProcessorParameterBool.h"
#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"
#include "tests/support/StubProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lyrntest
{
/** A bare processor holding a small parameter tree, for driving units and
    listeners without the instrument:
    "Float" 0..1 (default 0), "Gain" 0..1 (default 0.5), "Int" 0..4 (default 0),
    "Switch" 0..1 integer (default 0), "Bool" (default false), "Plain" a JUCE
    float parameter 0..10 (default 2). */
class ParameterTreeProcessor : public StubProcessor
{
public:
    ParameterTreeProcessor() : StubProcessor ("Fixture"), tree (*this, nullptr, "parameter_data", createLayout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<corvane::ProcessorParameterFloat> ("Float", "Float", 0.0f, 1.0f, 0.0f));
        layout.add (std::make_unique<corvane::ProcessorParameterFloat> ("Gain", "Gain", 0.0f, 1.0f, 0.5f));
        layout.add (std::make_unique<corvane::ProcessorParameterInt> ("Int", "Int", 0, 4, 0, "", nullptr, nullptr));
        layout.add (std::make_unique<corvane::ProcessorParameterInt> ("Switch", "Switch", 0, 1, 0, "", nullptr, nullptr));
        layout.add (std::make_unique<corvane::ProcessorParameterBool> ("Bool", "Bool", false, "", nullptr, nullptr));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Plain", 1 }, "Plain",
                                                                 juce::NormalisableRange<float> (0.0f, 10.0f), 2.0f));
        return layout;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree.getParameter (id); }

    /** Sets a parameter the way an editor or a host does. */
    void set (const juce::String& id, float normalised) { parameter (id).setValueNotifyingHost (normalised); }

    juce::AudioProcessorValueTreeState tree;
};
} // namespace lyrntest
