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

    /** prepareToPlay: the playback rate of the layer and its voices. */
    void prepare (double sampleRate);

    /** Audio thread, per event and per sub-block of at most 64 samples. */
    void handleMidiEvent (const juce::MidiMessage& message) override;
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

    /** The lock the JUCE base takes around note handling. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** True while any voice has its key down. */
    bool isAnyKeyDown() const;

    /** Restarts the layer LFO's phase (transport start, audio thread). */
    void setLfoPhase (double phase);
    int getLfoPhaseResetCount() const noexcept { return lfoPhaseResets; }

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
    int lfoPhaseResets = 0;
};
