#pragma once

#include "core/AudioProcessorBase.h"
#include "core/StaticParameter.h"
#include "engine/CDSPLFOSin.h"
#include "engine/Lyrn2Sound.h"

#include <cstdint>

class CDSPLFONoise;

/** Reads one sound's decoded sample at a variable speed for one voice: the
    voice's per-sample pitch ratios, the layer's wow, its own flutter and slow
    drift, linear interpolation and the sound's loop.

    The read position is fixed point with 32 fraction bits in 64 bits (frame x 2^32):
    the step truncated to that many bits errs by less than 1e-6 cent at any rate,
    and a one-shot sample held for hours cannot wrap it. The sound is
    only ever tried, never waited for: when its loader holds it, the call renders
    silence and the position stays. */
class TrwSampleOsc : public corvane::AudioProcessorBase
{
public:
    static constexpr int maxBlockSize = 64;
    static constexpr int fractionBits = 32;
    static constexpr std::int64_t oneFrame = std::int64_t (1) << fractionBits;

    TrwSampleOsc (int layer, juce::AudioProcessorValueTreeState& parameterTree, float sampleRate);
    ~TrwSampleOsc() override;

    /** Note start and rate change: drift back to 1, ended cleared. */
    void prepare (float newSampleRate);

    void setSound (Lyrn2Sound* newSound) noexcept               { sound = newSound; }
    Lyrn2Sound* getSound() const noexcept                       { return sound; }

    /** Lets go of the sample kept from the last call (the voice has fallen silent), so that a
        buffer swapped out meanwhile can be freed. */
    void releaseSample() noexcept                               { sample = nullptr; }

    /** In 1/oneFrame frames. */
    void setReadPosition (std::int64_t position) noexcept       { readPosition = position; }
    std::int64_t getReadPosition() const noexcept               { return readPosition; }
    std::int64_t getIncrement() const noexcept                  { return increment; }

    /** Writes numSamples (<= 64) to the left output, and to the right one for a
        stereo sample. The speed (wow, flutter, drift) is set for stepSamples,
        the length of the sub-block this call starts (numSamples when negative);
        0 continues the speed of the call that started the sub-block. */
    void render (int numSamples, int stepSamples = -1);

    bool isStereo() const noexcept                              { return stereo; }
    bool hasEnded() const noexcept                              { return ended; }

    //==============================================================================
    // Wiring by the owning voice.
    void setOutputs (float* left, float* right) noexcept        { outLeft = left; outRight = right; }
    void setPitchRatios (const float* ratios) noexcept          { pitchRatios = ratios; }
    void setFlutterSources (const float* rate, const float* level) noexcept { flutterRate = rate; flutterLevel = level; }
    void setWowSource (const float* wow) noexcept               { wowValue = wow; }
    void setDriftSource (CDSPLFONoise* source) noexcept         { driftSource = source; }

    /** Wow times flutter of the last render call. */
    float getSpeedFactor() const noexcept                       { return speedFactor; }
    int getDriftPeriod() const noexcept                         { return driftPeriod; }
    float getDrift() const noexcept                             { return drift; }

private:
    void updateModulation (int numSamples);
    void writeSilence (int numSamples) noexcept;
    void prefetchNextBlock (const juce::AudioBuffer<float>& audio, int channelsRead, int numSamples) const noexcept;
    template <bool isStereoSample>
    void readSample (const juce::AudioBuffer<float>& audio, int numSamples) noexcept;

    const int layer;
    Lyrn2Sound* sound = nullptr;

    // The sound's sample as of the last call that got its lock, kept from call to call: taking
    // and dropping a reference every call costs two locked instructions per voice and block.
    // A buffer swapped out while held here is kept by its sound too, so letting go of it here
    // never frees it.
    ReferenceCountedBuffer::Ptr sample;

    std::int64_t readPosition = 0;
    std::int64_t increment = oneFrame;

    // Copied from the sound by every call that gets its lock.
    int numChannels = 0;
    int length = 0;
    double rateRatio = 1.0;
    bool stereo = false;
    int loopEnd = 0;
    bool looping = false;
    int loopStart = 0;

    bool ended = false;
    float speedFactor = 1.0f;

    CDSPLFOSin flutter;
    corvane::StaticParameter instability;

    int driftCounter = 0;
    int driftPeriod = 1378;
    float drift = 1.0f;
    float driftStep = 0.0f;

    float* outLeft = nullptr;
    float* outRight = nullptr;
    const float* pitchRatios = nullptr;
    const float* flutterRate = nullptr;
    const float* flutterLevel = nullptr;
    const float* wowValue = nullptr;
    CDSPLFONoise* driftSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE (TrwSampleOsc)
};
