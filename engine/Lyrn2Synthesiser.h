#pragma once

#include "core/TimeInfo.h"
#include "library/Lyrn2_BankManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

class CDSPLFONoise;
class Lyrn2Voice;
class Lyrn2_MidiCCManager;

/** One layer of the instrument: its voices, sounds, LFO, wow, drift and EQ. */
class Lyrn2Synthesiser : public juce::Synthesiser,
                         public juce::ValueTree::Listener,
                         public Lyrn2_BankManager::Listener
{
public:
    Lyrn2Synthesiser (int layer, juce::AudioProcessorValueTreeState& parameterTree,
                      juce::ValueTree& perInstanceSettings, kvl::TimeInfo& timeInfo,
                      Lyrn2_BankManager& bankManager);
    ~Lyrn2Synthesiser() override;

    void setDriftSource (CDSPLFONoise* source) noexcept { driftSource = source; }
    void addLayerVoice (Lyrn2Voice* voice);
    void collectSoundsAndVoices();
    void setMidiCCManager (Lyrn2_MidiCCManager* manager) noexcept { midiCCManager = manager; }
    void setMidiChannel (int channel) noexcept { midiChannel = channel; }
    int getMidiChannel() const noexcept { return midiChannel; }

    int getLayer() const noexcept { return layer; }

    /** The layer LFO's sync switch, as the LFO holds it. */
    bool isLfoSynchronised() const;

private:
    const int layer;
    juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree& settings;
    kvl::TimeInfo& time;
    Lyrn2_BankManager& banks;
    CDSPLFONoise* driftSource = nullptr;
    Lyrn2_MidiCCManager* midiCCManager = nullptr;
    int midiChannel = 0;
};
