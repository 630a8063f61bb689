#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** Maps learned MIDI controllers to parameters and named actions. */
class Lyrn2_MidiCCManager : public juce::ValueTree::Listener
{
public:
    using Action = std::function<void (float)>;

    Lyrn2_MidiCCManager (juce::AudioProcessorValueTreeState& parameterTree,
                         std::function<juce::File()> propsFileProvider,
                         const juce::String& defaultLearnTarget);
    ~Lyrn2_MidiCCManager() override;

    void addAction (const juce::String& actionID, Action action);

    /** Handles the controllers of a host block (audio thread). */
    void processMidiBuffer (const juce::MidiBuffer& midi);

    /** prepareToPlay: the learn collector follows the host's sample rate. */
    void resetCollector (double sampleRate);

    /** The mappings tree "MIDICC" written to the props file. */
    juce::ValueTree getMappings() const { return mappings; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    std::function<juce::File()> getPropsFile;
    juce::String learnTarget;
    juce::ValueTree mappings { "MIDICC" };
    std::vector<std::pair<juce::String, Action>> actions;
};
