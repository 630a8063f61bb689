#pragma once

#include "core/AudioProcessorBase.h"
#include "core/ForkSafe.h"
#include "core/ForkSafeAudioBuffer.h"
#include "core/LayerStateStore.h"
#include "core/Lyrn2_MidiCCManager.h"
#include "core/LyrnIV_MidiKeyboardState.h"
#include "core/PendingFunction.h"
#include "core/PolledUpdate.h"
#include "core/RampedQueueableParameter.h"
#include "core/ReportedErrorsExtension.h"
#include "core/StaticParameter.h"
#include "core/TimeInfo.h"
#include "engine/CDSPEnsemble.h"
#include "engine/CDSPLFONoise.h"
#include "engine/CDSPLFWarmth.h"
#include "engine/CDSPWaveshaper.h"
#include "engine/ChorusFx.h"
#include "engine/EffectSwitch.h"
#include "engine/IdleGate.h"
#include "engine/Lyrn2Reverb.h"
#include "engine/Lyrn2Synthesiser.h"
#include "engine/Lyrn2Voice.h"
#include "engine/PhaserFx.h"
#include "engine/TrwEnsemble.h"
#include "engine/Width.h"
#include "library/Lyrn2_BankManager.h"
#include "library/Lyrn2_PatchManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** The root object of one plug-in instance. It holds its DSP units inline, and the
    audio thread writes them: its memory is fork-safe. */
class Lyrn2AudioProcessor : public juce::AudioProcessor,
                            public corvane::AudioProcessorBase,
                            public juce::ValueTree::Listener,
                            public KvJuce_UniversalPatchManager::Listener,
                            public corvane::ForkSafe,
                            public corvane::ReportedErrorsExtension
{
public:
    Lyrn2AudioProcessor();
    ~Lyrn2AudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    void setParametersBlocked (juce::StringArray parameterIDs, bool blocked);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void patchLoaded() override;

    /** Mirrors the tempo into "GLOBAL_TEMPO" (message thread; asked for by a host
        tempo change on the audio thread). */
    void handleAsyncUpdate();

    /** Reads the host's tempo and transport (audio thread, once per block). */
    void updatePlayHead();

    /** A tempo of 0 is ignored. From the audio thread the units follow at once;
        from any other thread at the start of the next block. */
    void setTempo (float bpm);
    float getTempo() const noexcept { return tempo.load(); }

    void setDefaultPerInstanceSettings();
    static juce::ValueTree makeDefaultPerInstanceSettings();
    static std::shared_ptr<juce::ValueTree> setDefaultUserSettings();
    std::shared_ptr<juce::ValueTree> loadUserSettings();
    void saveUserSettings();

    /** Value texts read the units' live sync switches through these. */
    bool isLayerLfoSynchronised (int layer) const;
    bool isPhaserSynchronised() const;

    //==============================================================================
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept         { return parameters; }
    juce::UndoManager& getUndoManager() noexcept                            { return undoManager; }
    juce::ValueTree& getPerInstanceSettings() noexcept                      { return perInstanceSettings; }
    std::shared_ptr<juce::ValueTree> getUserSettings() const noexcept       { return userSettings; }
    LyrnIV_MidiKeyboardState& getKeyboardState() noexcept                   { return keyboardState; }
    Lyrn2Synthesiser& getLayerSynthesiser (int layer) noexcept              { return layer == 0 ? layerA : layerB; }
    Lyrn2_BankManager& getBankManager() noexcept                            { return bankManager; }
    Lyrn2_PatchManager& getPatchManager() noexcept                          { return patchManager; }
    Lyrn2_MidiCCManager& getMidiCCManager() noexcept                        { return midiCCManager; }
    LayerStateStore& getLayerStore() noexcept                               { return layerStore; }

    bool isLayerAudible (int layer) const noexcept { return (layer == 0 ? layerAAudible : layerBAudible).load(); }
    bool isTailOffAllowed() const noexcept          { return allowTailOff.load(); }
    bool isKeyboardMidiRangeSet() const noexcept    { return keyboardMidiRange.load(); }

    /** The effect units, for inspection. */
    Width& getWidth() noexcept                { return width; }
    PhaserFx& getPhaser() noexcept            { return phaser; }
    ChorusFx& getChorus() noexcept            { return chorus; }
    TrwEnsemble& getEnsemble1() noexcept      { return ensemble1; }
    CDSPEnsemble& getEnsemble2() noexcept     { return ensemble2; }
    Lyrn2Reverb& getReverb() noexcept         { return reverb; }
    const CDSPLFWarmth& getWarmth() const noexcept       { return warmth; }
    const CDSPWaveshaper& getWaveshaper() const noexcept { return waveshaper; }

    /** The longest piece the callback renders at once: the block announced
        to prepareToPlay (one sub-block before the first). A longer host block
        is rendered in pieces of this length, as if the host had sent them. */
    int getRenderRoom() const noexcept { return renderRoom; }

    /** True while the effect chain is stopped: nothing sounds through it, and it
        outputs exact zeros until a voice or the layers' output reaches it again. */
    bool isEffectChainStopped() const noexcept { return chainGate.isStopped(); }

    /** On (the default), the chain and the layer equalisers stop while nothing sounds;
        off, they always run (the continuous reference render for tests). */
    void setIdleStopping (bool allowed) noexcept;

    /** How long the chain's input and tail must stay below the gate's threshold
        before it stops: longer than the reverb's longest predelay and lines. */
    static constexpr double chainHoldSeconds = 2.0;

    /** Sub-blocks never exceed this many samples. */
    static constexpr int maxSubBlockSize = 64;

    /** The patch every new instance starts with (under AAX the editor loads it). */
    static constexpr const char* factoryPatchName = "Z Evizev Ivevid";

    /** Loads the start patch; when the library has none of that name, says
        so through the error channel (the instance would otherwise stay
        silent without a word). False when it was not loaded. */
    bool loadStartPatch();

    static constexpr int numRootNotes = 49;
    static constexpr int firstRootNote = 48;
    static constexpr int voicesPerLayer = 64;

    // The roots (48 to 96) lie above every root a time-stretch voice takes, so
    // the audio thread never resets a time-stretch wrapper (Lyrn2Voice::startNote)
    // that TimeStretchSlots::rebuild may be freeing on another thread at that moment.
    static_assert (firstRootNote >= Lyrn2Voice::timeStretchRootLimit,
                   "no sound may reach a time-stretch voice: a rebuild may free its wrapper while a note resets it");

private:
    corvane::ErrorChannel& getReportedErrorChannel() override { return patchManager.getErrorChannel(); }
    int getPendingLoads() const override { return bankManager.getNumPendingJobs(); }
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void registerMidiActions();
    void resendProperties (juce::ValueTree& tree);
    void bindOwnParameters();
    void renderPiece (juce::AudioBuffer<float>& piece, juce::MidiBufferIterator& nextEvent,
                      juce::MidiBufferIterator endEvent, int eventOffset);
    void runTempoJob();
    void runVoicesIdleJob();
    void renderSubBlock (juce::AudioBuffer<float>& target, juce::MidiBufferIterator& nextEvent,
                         juce::MidiBufferIterator endEvent, int eventOffset, int startSample, int numSamples,
                         float fxA, float fxB);
    /** Both layers over a piece of one grid step. */
    void renderLayers (int startSample, int numSamples);
    void runEffects (juce::AudioBuffer<float>& target, int startSample, int numSamples, bool continuesStep);
    void skipEffects (juce::AudioBuffer<float>& target, int startSample, int numSamples, bool continuesStep);
    void runReverb (juce::AudioBuffer<float>& target, int numSamples);
    void silenceEffects() noexcept;
    void applyMasterGain (juce::AudioBuffer<float>& buffer, int numSamples);
    void restoreState (const juce::ValueTree& stateTree, const juce::ValueTree& storedSettings);
    void restorePerInstanceSettings (const juce::ValueTree& storedSettings);

    //==============================================================================
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    juce::ValueTree perInstanceSettings { "PerInstanceSettings" };
    juce::String settingsReadError; // told once the error channel exists
    std::shared_ptr<juce::ValueTree> userSettings;
    kvl::TimeInfo timeInfo;
    LyrnIV_MidiKeyboardState keyboardState;
    Lyrn2Synthesiser layerA;
    Lyrn2Synthesiser layerB;
    Lyrn2_BankManager bankManager;
    Width width;
    PhaserFx phaser;
    ChorusFx chorus;
    TrwEnsemble ensemble1;
    Lyrn2Reverb reverb;
    Lyrn2_PatchManager patchManager;
    Lyrn2_MidiCCManager midiCCManager;
    LayerStateStore layerStore;
    CDSPEnsemble ensemble2;
    CDSPLFONoise driftSource;
    // Built and configured, never prepared or run.
    CDSPLFWarmth warmth;
    CDSPWaveshaper waveshaper;

    EffectSwitch widthSwitch, phaserSwitch, chorusSwitch, ensemble1Switch, ensemble2Switch, reverbSwitch;
    IdleGate chainGate;
    bool chainQuiet = true; // every sub-block of this block so far
    bool idleStopping = true;

    corvane::ForkSafeAudioBuffer workBuffer, layerABuffer, layerBBuffer;
    int renderRoom = maxSubBlockSize; // the buffers' room, in samples
    corvane::StaticParameter layerAFXState, layerBFXState, phaserState, chorusState, ensembleState, reverbState;
    corvane::RampedQueueableParameter masterGain;
    float gain = 1.0f, previousGain = 1.0f;
    int gridOffset = 0; // samples rendered since the last 64-sample grid step
    bool startPending = true; // no block rendered since prepareToPlay
    std::atomic<bool> layerAAudible { false };
    std::atomic<bool> layerBAudible { false };
    PendingFunction tempoJob { true, [this] { runTempoJob(); } };
    std::atomic<float> tempo { 120.0f };
    corvane::PolledUpdate tempoUpdate { [this] { handleAsyncUpdate(); } };
    PendingFunction voicesIdleJob { false, [this] { runVoicesIdleJob(); } };
    std::atomic<bool> allowTailOff { true };
    std::atomic<bool> keyboardMidiRange { false };
    juce::RangedAudioParameter* ensembleType = nullptr;

    // A restore posted to the message thread: until it has run, the host
    // asking for the state gets the chunk it handed over.
    juce::CriticalSection pendingStateLock;
    juce::MemoryBlock pendingState;
    int pendingRestores = 0;
    static constexpr int restoreWaitMs = 500;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Lyrn2AudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2AudioProcessor)
};
