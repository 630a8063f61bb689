#pragma once

#include "core/AudioProcessorBase.h"
#include "core/ForkSafeAllocator.h"
#include "core/RampedQueueableParameter.h"
#include "engine/EffectTrace.h"
#include "engine/ReverbNetwork.h"
#include "engine/ReverbPredelay.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

/** The stereo reverb: per channel a predelay into an eight-line modulated
    feedback delay network, mixed with the dry signal; five built-in presets.

    Everything it processes with is allocated by prepare (and the constructor);
    a host block longer than announced is processed in pieces. */
class Lyrn2Reverb : public corvane::AudioProcessorBase
{
public:
    static constexpr int numPresets = 5;

    Lyrn2Reverb (juce::AudioProcessorValueTreeState& parameterTree, float sampleRate);
    ~Lyrn2Reverb() override;

    /** Replaces the delay lines for the new rate (message or prepare thread). */
    void setSampleRate (float newSampleRate) override;

    /** Sizes everything for the host's rate and longest block (prepareToPlay). */
    void prepare (double hostSampleRate, int maximumBlockSize);

    /** Allocates both networks and predelays for the rate, zeroed. */
    void prepareCore (float newSampleRate);

    /** Samples 0 .. numSamples - 1 of channel 0 and, when present, channel 1, in
        place (audio thread). A pending reset runs first. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples);

    /** Clears the delay networks and predelays (audio thread). */
    void reset() noexcept;

    /** What process would do to the parameters, the modulation and the line positions,
        without sound (audio thread). */
    void skip (int numSamples) noexcept;

    /** Silence in the networks, predelays and mixer; positions and modulation run on, so
        what follows sounds as if the silence had been played through (audio thread). */
    void silence() noexcept;

    /** The largest magnitude of the networks' output in the last process call, before
        the dry/wet mix: the tail, heard or not. */
    float getLastTailPeak() const noexcept { return lastTailPeak; }

    /** Asks the next process call to reset first (any thread). */
    void setResetPending() noexcept { resetPending.store (true); }

    /** Sets the reverb's host parameters from a built-in preset (message
        thread). The preset last applied, or an index outside 0..4, does nothing. */
    void applyPreset (int presetIndex);

    //==============================================================================
    int getLastAppliedPreset() const noexcept   { return lastAppliedPreset; }
    const juce::ValueTree& getPreset (int index) const { return presets[static_cast<size_t> (index)]; }
    int getScratchCapacity() const noexcept     { return scratchCapacity; }
    const ReverbNetwork& getNetwork (int channel) const noexcept { return networks[channel]; }

    /** Routing checks: the trace records what process is handed (null: nothing). */
    void setTrace (EffectTrace* traceToUse) noexcept { trace = traceToUse; }

private:
    void processCore (float* left, float* right, int numSamples) noexcept;
    void resizeScratch (int capacity);
    void prepareMixer (double rate, int maximumBlockSize);
    float nextModulation() noexcept;

    corvane::RampedQueueableParameter predelayParameter, sizeParameter, decayParameter, modFrequencyParameter,
                                      modDepthParameter, dampingParameter, mixParameter;
    float predelay = 0.1f, size = 0.2f, decay = 0.5f, modFrequency = 1.5f, modDepth = 0.3f, damping = 0.0f, mix = 0.0f;

    ReverbNetwork networks[2];
    ReverbPredelay predelays[2];

    float modulationTable[2048];
    float modulationPhase = 0.0f;
    float modulationIncrement = 0.0f;

    corvane::ForkSafeVector<float> gainScratch, modulationScratch;
    int scratchCapacity = 0;

    juce::dsp::DryWetMixer<float> mixer;
    int mixerCapacity = 0;

    std::atomic<bool> resetPending { false };
    float lastTailPeak = 0.0f;
    EffectTrace* trace = nullptr;

    std::vector<juce::ValueTree> presets;
    int lastAppliedPreset = 0;
};
