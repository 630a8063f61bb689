#pragma once

#include "core/AudioProcessorBase.h"
#include "core/ForkSafe.h"
#include "core/RampedQueueableParameter.h"
#include "core/StaticParameter.h"
#include "engine/FilterStage.h"
#include "engine/TimeStretchSlots.h"
#include "engine/TrwSampleOsc.h"
#include "engine/VoiceEnvelope.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class CDSPLFONoise;
class Lyrn2Sound;

/** Plays one note of one layer: the sound's sample through the oscillator, the
    layer's filter, an amplitude envelope, a filter envelope and a 6 ms kill fade,
    the layer LFO on pitch, filter, pan or level, velocity, aftertouch, level, pan
    and the balance between the layers, added into the layer's stereo buffer.

    A voice cut without tail-off (stolen, all notes off) fades out over 6 ms; a
    note started meanwhile waits for the fade and starts when it ends, and a
    release that arrives for it meanwhile is applied right after that start. */
class Lyrn2Voice : public juce::SynthesiserVoice,
                   public corvane::AudioProcessorBase,
                   public corvane::ForkSafe
{
public:
    static constexpr int maxBlockSize = 64;
    static constexpr int numTimeStretchVoices = 16;
    /** Time-stretch voices take sounds whose root lies below this, the others the
        rest; the instrument's roots lie above it (checked beside them, in
        Lyrn2AudioProcessor). */
    static constexpr int timeStretchRootLimit = 43;

    Lyrn2Voice (int layer, juce::AudioProcessorValueTreeState& parameterTree);
    ~Lyrn2Voice() override;

    //==============================================================================
    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void aftertouchChanged (int newAftertouchValue) override;
    void channelPressureChanged (int newChannelPressureValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** The voice's queued parameter changes, then its filter stages'. */
    void updateAllParameters (int numSamples) override;

    //==============================================================================
    // renderNextBlock in three steps, so that the layer can run the filters of all its
    // voices together: beginBlock renders the oscillator and the filter modulation and
    // returns false when the voice has nothing to add; then the left filter stage runs,
    // and the right one when isStereoBlock, each told blockContinuesStep (as
    // FilterStage::processSelected); finishBlock adds the filtered result.
    bool beginBlock (int numSamples);
    bool isStereoBlock() const noexcept                       { return oscillator.isStereo(); }
    bool blockContinuesStep() const noexcept                  { return continuesStep; }
    void finishBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples);

    //==============================================================================
    // Called by the layer.
    void setLayerSources (const float* lfoBuffer, const float* wowValue, CDSPLFONoise* driftSource);

    /** The layer's grid offset (see Lyrn2Synthesiser::setGridOffset): a render
        call that continues a grid step keeps the step's block values. */
    void setGridSource (const int* offset) noexcept           { gridOffset = offset; }
    void setTimeStretchVoice (bool isTimeStretch) noexcept    { timeStretchVoice = isTimeStretch; }
    bool isTimeStretchVoice() const noexcept                  { return timeStretchVoice; }
    void setStolen (bool isStolen = true) noexcept            { stolen = isStolen; }
    bool isStolen() const noexcept                            { return stolen; }
    void setTimeStretchAlgorithm (int mode);
    int getTimeStretchAlgorithm() const noexcept              { return timeStretchMode.load(); }

    //==============================================================================
    // State, for the layer and for tests.
    int getLayer() const noexcept                             { return layer; }
    bool isKillPending() const noexcept                       { return killPending; }
    bool hasDeferredStart() const noexcept                    { return deferred.pending; }
    int getPlayingNote() const noexcept                       { return playingNote; }
    float getVelocity() const noexcept                        { return velocity; }
    float getKeyTrackFactor() const noexcept                  { return keyTrackFactor; }
    float getBendCents() const noexcept                       { return bendCents; }
    float getLastPitchRatio() const noexcept                  { return pitchRatios[0]; }
    const VoiceEnvelope::Parameters& getAmpEnvelopeParameters() const noexcept { return ampRecord; }
    const VoiceEnvelope& getAmpEnvelope() const noexcept      { return ampEnvelope; }
    const VoiceEnvelope& getFilterEnvelope() const noexcept   { return filterEnvelope; }
    bool isAmpEnvelopeActive() const noexcept                 { return ampEnvelope.isActive(); }
    bool isReleased() const noexcept                          { return ampReleased; }
    TrwSampleOsc& getOscillator() noexcept                    { return oscillator; }
    FilterStage& getFilterStage (int channel) noexcept        { return channel == 0 ? leftFilter : rightFilter; }
    const TimeStretchSlots& getTimeStretchSlots() const noexcept { return timeStretch; }

    /** Seconds for an envelope parameter value x: x^7 x 24.1. */
    static float envelopeTime (float x) noexcept;

    /** Pitch-wheel position 0..16383 as a fraction 0..1 rounded to four decimals. */
    static float wheelToBend (int position) noexcept;

private:
    /** Linear glide towards an atomically written target (pitch bend, aftertouch). */
    struct Smoother
    {
        explicit Smoother (float initial) noexcept;
        void setTarget (float value) noexcept;
        void reset (float value) noexcept;
        void setSampleRate (float rate) noexcept;
        float getNextValue() noexcept;
        /** n steps into dest. */
        void fill (float* dest, int n) noexcept;
        /** No new target and no glide left: every step gives the same value. */
        bool isSteady() const noexcept;

        std::atomic<float> target;
        std::atomic<bool> changed { false };
        float current, rampTarget;
        float rate = 44100.0f;
        int countdown = 0;
        int rampLength = 44;
        float step = 0.0f;
        static constexpr float rampSeconds = 0.001f;
    };

    struct DeferredStart
    {
        bool pending = false;
        int note = 0;
        float velocity = 0.0f;
        int pitchWheel = 8192;
        bool releaseAfterStart = false;
    };

    void bindParameters();
    void beginNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheelPosition);
    void releaseEnvelopes() noexcept;
    void updateKeyTrack (float tracking) noexcept;
    void setEnvelopeField (VoiceEnvelope& envelope, VoiceEnvelope::Parameters& record, float VoiceEnvelope::Parameters::* field, float value);

    const int layer;

    bool timeStretchVoice = false;
    bool usesTimeStretch = false;
    bool stolen = false;
    bool killPending = false;
    DeferredStart deferred;

    int playingNote = 0;
    int noteOffset = 0;
    float velocity = 0.0f;
    Lyrn2Sound* currentSound = nullptr;
    float voiceSampleRate = 44100.0f;

    VoiceEnvelope ampEnvelope, filterEnvelope, killEnvelope;
    bool ampReleased = true, filterReleased = true;
    VoiceEnvelope::Parameters ampRecord { 0.1f, 0.1f, 1.0f, 0.1f };
    VoiceEnvelope::Parameters filterRecord { 0.1f, 0.1f, 1.0f, 0.1f };
    const VoiceEnvelope::Parameters killRecord { 0.0f, 0.0f, 1.0f, 0.006f };

    float keyTrackFactor = 1.0f;
    float keyTrackValue = -1.0f;

    Smoother bend { 0.5f };
    Smoother aftertouch { 0.0f };
    int lastPitchWheel = 8192;
    float bendCents = 0.0f;
    const juce::NormalisableRange<float> bendRange { -1.0f, 1.0f };

    TrwSampleOsc oscillator;
    FilterStage leftFilter, rightFilter;
    TimeStretchSlots timeStretch; // used by time-stretch voices only

    // Work buffers: the layer never renders more than 64 samples at once.
    float oscLeft[maxBlockSize] {}, oscRight[maxBlockSize] {};
    float pitchRatios[maxBlockSize] {};
    float ampLevels[maxBlockSize] {};
    float filterModulation[maxBlockSize] {};
    float filteredLeft[maxBlockSize] {}, filteredRight[maxBlockSize] {};
    float aftertouchLevels[maxBlockSize] {};

    const float* lfoBuffer = nullptr;
    const float* wowValue = nullptr;
    const int* gridOffset = nullptr;

    // The values read once per sub-block, kept for the pieces of a grid step.
    struct BlockValues
    {
        bool valid = false;
        float lfoDepth = 0.0f, basePitch = 0.0f;
        int lfoTargetIndex = 0;
        float filterDrive = 0.0f, aftertouchToFilter = 0.0f;
        float gain = 0.0f, balance = 1.0f, pan = 0.5f;
        float ll = 1.0f, lr = 0.0f, rr = 1.0f, rl = 0.0f; // stereo balance
    };

    BlockValues block;
    bool noteStarted = false; // since the step's block values were read
    CDSPLFONoise* driftSource = nullptr;

    float flutterRate = 0.0f, flutterLevel = 0.0f;

    // Carried from beginBlock to finishBlock.
    const float* lfo = nullptr;
    bool continuesStep = false;

    std::atomic<int> timeStretchMode { 1 };

    // Parameter mirrors, bound in this order.
    corvane::RampedQueueableParameter masterTune, masterBalance, pitchBendRange, tune, detune, pan, level, lfoAmount;

    // Idle with every mirror settled, as of this parameter change count.
    bool idleSettled = false;
    std::uint32_t idleSince = 0;

    // Held with the block values' mirrors (and the bend) settled, as of this change count.
    bool heldSettled = false;
    std::uint32_t heldSince = 0;
    corvane::StaticParameter lfoTarget;
    corvane::RampedQueueableParameter ampAttack, ampDecay, ampSustain, ampRelease;
    corvane::RampedQueueableParameter filterAttack, filterDecay, filterSustain, filterRelease, filterEnvelopeAmount;
    corvane::StaticParameter filterTracking;
    corvane::RampedQueueableParameter velocityToVCF, velocityToVolume, aftertouchToVCF, aftertouchToBrake;
    corvane::StaticParameter flutterSpeedParameter, flutterLevelParameter;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2Voice)
};
