#pragma once

#include "core/ProcessorParameterBool.h"
#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lyrn::test
{
/** A bare processor holding a small parameter tree, for driving units and
    listeners without the instrument:
    "Float" 0..1 (default 0), "Gain" 0..1 (default 0.5), "Int" 0..4 (default 0),
    "Switch" 0..1 integer (default 0), "Bool" (default false), "Plain" a JUCE
    float parameter 0..10 (default 2). */
class ParameterTreeProcessor : public juce::AudioProcessor
{
public:
    ParameterTreeProcessor() : tree (*this, nullptr, "parameter_data", createLayout()) {}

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

    const juce::String getName() const override                          { return "Fixture"; }
    void prepareToPlay (double, int) override                            {}
    void releaseResources() override                                     {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                         { return 0.0; }
    bool acceptsMidi() const override                                    { return false; }
    bool producesMidi() const override                                   { return false; }
    juce::AudioProcessorEditor* createEditor() override                  { return nullptr; }
    bool hasEditor() const override                                      { return false; }
    int getNumPrograms() override                                        { return 1; }
    int getCurrentProgram() override                                     { return 0; }
    void setCurrentProgram (int) override                                {}
    const juce::String getProgramName (int) override                     { return {}; }
    void changeProgramName (int, const juce::String&) override           {}
    void getStateInformation (juce::MemoryBlock&) override               {}
    void setStateInformation (const void*, int) override                 {}

    juce::AudioProcessorValueTreeState tree;
};
} // namespace lyrn::test
