#pragma once

#include "core/AudioProcessorBase.h"
#include "core/ForkSafeAllocator.h"
#include "core/StaticParameter.h"
#include "core/TimeInfo.h"
#include "engine/CDSPLFOSin.h"
#include "engine/EQ.h"
#include "engine/IdleGate.h"
#include "engine/Pellar_LFO.h"
#include "library/Lyrn2_BankManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

class CDSPLFONoise;
class Lyrn2Sound;
class Lyrn2Voice;
class OB_Filters;
class TrwVCF;
class Lyrn2_MidiCCManager;

/** One layer of the instrument: 49 sounds (root notes 48 to 96) and 64 voices
    handed over by the processor, a MIDI channel and key-range filter, the held-key
    list, its own sustain handling, voice stealing, the modulation shared by all its
    voices (layer LFO, wow, drift), the hand-over of decoded samples from the bank
    loader's thread and the layer equaliser.

    The processor calls handleMidiEvent for each event of a sub-block, then
    renderVoices for the sub-block (at most 64 samples), on the audio thread. */
class Lyrn2Synthesiser : public juce::Synthesiser,
                         public corvane::AudioProcessorBase,
                         public Lyrn2_BankManager::Listener,
                         public juce::ValueTree::Listener
{
public:
    static constexpr int maxBlockSize = 64;

    Lyrn2Synthesiser (int layer, juce::AudioProcessorValueTreeState& parameterTree,
                      juce::ValueTree& perInstanceSettings, kvl::TimeInfo& timeInfo,
                      Lyrn2_BankManager& bankManager);
    ~Lyrn2Synthesiser() override;

    //==============================================================================
    // Set-up (message thread).
    void setDriftSource (CDSPLFONoise* source) noexcept { driftSource = source; }
    Lyrn2Voice* addLayerVoice (Lyrn2Voice* voice);
    void collectSoundsAndVoices();
    void setMidiCCManager (Lyrn2_MidiCCManager* manager) noexcept { midiCCManager = manager; }

    /** 0 = all channels, 1..16 one channel. A change releases every voice. */
    void setMidiChannel (int channel) noexcept;
    int getMidiChannel() const noexcept { return midiChannel.load(); }

    /** prepareToPlay: the playback rate of the layer, its voices and its equaliser. */
    void prepare (double sampleRate);

    /** Where the next renderVoices call starts on the processor's grid of
        64-sample steps: 0 at a step's start, more when a host block ended or an
        event fell inside the step. A call that continues a step keeps the step's
        once-per-block values (wow, drift, parameter steps, the voices' block
        values), so the output does not depend on where host blocks end; a note
        started inside a step sets its own for the rest of the step. -1 (the
        default) makes every call a step of its own. */
    void setGridOffset (int offset) noexcept { gridOffset = offset; }

    int getLayer() const noexcept { return layer; }

    //==============================================================================
    // Audio thread.
    void handleMidiEvent (const juce::MidiMessage& message) override;
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;

    /** Ends the notes and forgets the held keys, whose note-offs may never come
        (a channel change drops them). */
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void handleSustainPedal (int midiChannel, bool isDown) override;
    void setCurrentPlaybackSampleRate (double sampleRate) override;

    /** On (the default), the layer runs the filter stages of all its sounding voices
        together; off, each voice renders whole in turn. The output is the same. */
    void setFiltersTogether (bool together) noexcept { filtersTogether = together; }

    /** True while any voice has its key down. */
    bool isAnyKeyDown() const;

    /** Voices that rendered sound in the last renderVoices call. */
    int getNumSoundingVoices() const noexcept { return numSoundingVoices; }

    /** True while the layer equaliser is stopped (no voice sounding, its ring-out
        below -120 dBFS): the layer's output is exact silence. */
    bool isEqualiserStopped() const noexcept { return equaliserGate.isStopped(); }

    /** On (the default), the equaliser stops while nothing sounds; off, it always runs
        (a reference render for tests). */
    void setEqualiserStopping (bool allowed) noexcept { equaliserStopping = allowed; }

    /** Restarts the layer LFO's phase (transport start). */
    void setLfoPhase (double phase);
    int getLfoPhaseResetCount() const noexcept { return lfoPhaseResets; }

    /** The lock the JUCE base takes around note handling. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** Taken inside the JUCE lock while a voice to steal is chosen. */
    const juce::CriticalSection& getStealLock() const noexcept { return stealLock; }

    //==============================================================================
    // Samples (the bank loader's thread).
    void layerBankLoaded (Lyrn2_BankManager* manager, int layer) override;

    /** Decodes block i into sound i (root note 48 + i); sounds beyond the list are
        emptied, an empty list empties every sound. The blocks are deleted and the
        list emptied afterwards. Tests and tools call this directly. */
    void loadLayerSamples (juce::OwnedArray<juce::MemoryBlock>& samples);

    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** The layer LFO's sync switch, as the LFO holds it. */
    bool isLfoSynchronised() const;

    //==============================================================================
    // Inspection.
    const juce::Array<Lyrn2Sound*>& getLayerSounds() const noexcept { return layerSounds; }
    const juce::Array<Lyrn2Voice*>& getLayerVoices() const noexcept { return layerVoices; }
    std::vector<int> getHeldKeys() const { return { heldKeys.begin(), heldKeys.end() }; }
    float getWowValue() const noexcept { return wowValue; }
    float getDrift() const noexcept { return drift; }
    int getDriftPeriod() const noexcept { return driftPeriod; }
    const float* getLfoBuffer() const noexcept { return layerLfo.getOutputBuffer(); }
    int getLfoRestartCount() const noexcept { return lfoRestarts; }
    Pellar_LFO& getLayerLfo() noexcept { return layerLfo; }
    EQ& getEqualiser() noexcept { return equaliser; }

protected:
    juce::SynthesiserVoice* findFreeVoice (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                           int midiNoteNumber, bool stealIfNoneAvailable) const override;
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;

private:
    void updateWowAndDrift (int numSamples);
    int renderVoicesTogether (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void renderEqualiser (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool startsStep);

    int gridOffset = -1;

    const int layer;
    // Held for the owner's wiring; the layer itself does not read them.
    [[maybe_unused]] juce::ValueTree& settings;
    [[maybe_unused]] kvl::TimeInfo& time;
    [[maybe_unused]] Lyrn2_BankManager& banks;
    CDSPLFONoise* driftSource = nullptr;
    Lyrn2_MidiCCManager* midiCCManager = nullptr;

    // Its output buffer is shared by every voice of the layer.
    Pellar_LFO layerLfo;
    int lfoRestarts = 0;
    int lfoPhaseResets = 0;

    corvane::StaticParameter lowNote, highNote;
    CDSPLFOSin wow;
    corvane::StaticParameter wowSpeed, wowLevel, instability;
    float wowValue = 1.0f;
    EQ equaliser;
    IdleGate equaliserGate;
    bool equaliserStopping = true;
    int numSoundingVoices = 0;
    static constexpr double equaliserHoldSeconds = 0.1;

    int driftCounter = 0;
    int driftPeriod = 1378;
    float drift = 1.0f;
    float driftStep = 0.0f;

    corvane::ForkSafeVector<int> heldKeys; // a std::vector never shrinks on removal
    juce::Array<Lyrn2Sound*> layerSounds;
    juce::Array<Lyrn2Voice*> layerVoices;

    mutable juce::CriticalSection stealLock;
    mutable corvane::ForkSafeVector<juce::SynthesiserVoice*> stealCandidates;

    static constexpr size_t maxVoices = 64;
    bool filtersTogether = true;
    std::array<Lyrn2Voice*, maxVoices> soundingVoices {};
    std::array<TrwVCF*, 2 * maxVoices> blockFilters {};
    std::array<OB_Filters*, 2 * maxVoices> blockFilters2 {};

    std::atomic<int> midiChannel { 0 };
    std::atomic<bool> killAll { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2Synthesiser)
};
