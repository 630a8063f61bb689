#pragma once

#include "core/MidiCCManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The bar across the foot of the editor: MIDI learn, undo and redo, tempo.

    Stand-in: it carries the interface the editor container calls; the footer
    issue replaces it in place (see the notes on stand-ins). */
class Lyrn2_PluginFooterComponent : public juce::Component
{
public:
    explicit Lyrn2_PluginFooterComponent (juce::AudioProcessorValueTreeState& parameters);

    /** Binds the tempo to "GLOBAL_TEMPO" of the per-instance tree. */
    void setPerInstanceSettingsTree (juce::ValueTree& perInstanceSettings);
    /** The controller manager whose "learn" the "CC" button turns on. */
    void setMidiCCManager (corvane::MidiCCManager& manager);

    void paint (juce::Graphics& g) override;

private:
    [[maybe_unused]] juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree settings;
    corvane::MidiCCManager* midiCCManager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_PluginFooterComponent)
};
