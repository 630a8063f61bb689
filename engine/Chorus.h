#pragma once

#include "core/ForkSafe.h"
#include "core/ForkSafeAllocator.h"

#include <cstdint>

/** Stereo chorus engine running at twice the base sample rate. Input and output are
    interleaved {left, right} frames; one processing unit is two frames.

    The engine keeps a 65536-frame ring of the high-passed input, written at decreasing
    indices so that a 16.16 delay added to the write position addresses the past. Derived
    classes supply the delay modulation and the tap routing. */
class Chorus : public corvane::ForkSafe
{
public:
    /** Second-order high-pass: a resonator followed by a double zero at DC. The state is
        kept in double: at low corners the resonator gains by 10^5 and more, which float
        would turn into audible noise after the zeros cancel it. */
    struct TwoPole
    {
        double y1 = 0.0, y2 = 0.0;
        float a1 = 0.0f, a2 = 0.0f, g = 1.0f;

        void design (float frequency, float q, float baseRate) noexcept;

        float run (float x) noexcept
        {
            const double y = (double) g * x - (double) a2 * y2 + (double) a1 * y1;
            // No anti-denormal offset on the output: the states are flushed per call instead,
            // and silence in stays exact silence out.
            const double h = y - 2.0 * y1 + y2;
            y2 = y1;
            y1 = y;
            return (float) h;
        }

        void flush() noexcept;
    };

    struct OnePole
    {
        float state = 0.0f;
        float k = 0.0f;
    };

    struct Smoother
    {
        float state = 0.0f;
        float coefficient = 0.0f;
    };

    static constexpr int ringFrames = 65536;
    static constexpr int ringStorageFrames = ringFrames + 4;
    static constexpr int maxChunkUnits = 128;

    Chorus();
    virtual ~Chorus();

    /** One unit = two interleaved stereo frames (four floats). Returns whether the wet path
        is engaged. */
    virtual std::int32_t process (const float* input, float* output, std::int32_t units) = 0;
    virtual void processChunked (const float* input, float* output, std::int32_t units);
    /** Clears the ring. */
    virtual void reset();
    /** Silence in the ring and every filter; the write position, the sweep and the gains
        run on. */
    void silence() noexcept;
    /** Mix in percent; the dry, wet and damping gains glide to it over 0.1 s. */
    virtual void setMix (std::int32_t percent);
    /** Base rate: the engine runs at twice this rate. Keeps delays in milliseconds and rates
        in Hz, so the sound is the same at every rate. */
    virtual void setSampleRate (float newSampleRate);
    virtual void setDepth (float milliseconds) = 0;
    virtual void setRate (float hz) = 0;
    virtual void onRampEnd();

    /** Mode presets 1 to 4 (0 plays as 2). */
    void setMode (std::int32_t newMode);
    /** Recomputes the base delay and every filter from the settings below. */
    virtual void update();

    /** Ends a running mix glide at its target (used when a unit starts, so it does not fade in). */
    void snapMix() noexcept;

    // Settings applied by update().
    float inputFilterFrequency = 180.0f;
    float inputFilterQ = 0.5f;
    float crossFilterFrequency = 280.0f;
    float crossFilterQ = 0.5f;
    float dampingFrequency = 3000.0f;
    float baseDelayMs = 9.5f;
    float crossWeight = 0.5f;

    //==============================================================================
    std::int32_t getMode() const noexcept       { return mode; }
    std::int32_t getMixTarget() const noexcept  { return mixTarget; }
    std::int32_t isEngaged() const noexcept     { return active; }
    std::int32_t getRampLength() const noexcept { return rampLength; }
    std::int32_t getRampUnitsLeft() const noexcept { return rampCounter; }
    float getDryGain() const noexcept           { return dryGain; }
    float getWetGain() const noexcept           { return wetGain; }
    float getLowpassAmount() const noexcept     { return lowpassAmount; }
    float getSampleRate() const noexcept        { return sampleRate; }
    float getDepthSamples() const noexcept      { return depthSamples; }

protected:
    virtual void processChunk (const float* input, float* output, std::int32_t units) = 0;
    virtual void updateBaseDelay() = 0;

    /** Flushes near-denormal filter states to zero. */
    void flushStates() noexcept;

    corvane::ForkSafeVector<float> ringStorage;
    float* ring = nullptr;                // ringStorageFrames x {right, left}, in ringStorage
    std::uint16_t writeIndex = 1;
    float dryGain = 1.0f, dryStep = 0.0f;
    std::int32_t mode = 0;
    TwoPole crossFilterRight, crossFilterLeft, inputFilterLeft, inputFilterRight;
    OnePole lowpassLeft, lowpassRight;
    Smoother smoothers[4];
    float lowpassAmount = 0.0f, lowpassStep = 0.0f;
    float ratePerFrame = 2.0f / 44100.0f;
    float wetGain = 0.0f, wetStep = 0.0f;
    float depthSamples = 1.0f;
    std::int32_t mixTarget = 0;
    float sampleRate = 44100.0f;
    std::int32_t active = 0;
    std::int32_t rampCounter = 0;
    std::int32_t rampLength = 32;
    float rampReciprocal = 1.0f / 32.0f;
    float lowpassScale = 1.0f;

    // Gains the running glide ends on, so a glide lands exactly.
    float dryTarget = 1.0f, wetTarget = 0.0f, lowpassTarget = 0.0f;
    // Last depth and rate asked for; re-applied when the rate changes (negative: never set).
    float depthMs = -1.0f, rateHz = -1.0f;

    float tapBuffer[2 * maxChunkUnits * 4] {};
    float dryBuffer[2 * maxChunkUnits * 2] {};

private:
    Chorus (const Chorus&) = delete;
    Chorus& operator= (const Chorus&) = delete;
};
