#pragma once

#include "core/ForkSafe.h"
#include "core/ForkSafeAllocator.h"
#include "engine/CDSPBase.h"
#include "engine/CDSPHiPassMono.h"
#include "engine/CDSPOnePoleFreq.h"

#include <vector>

/** General stereo modulation block of the second ensemble: a modulated delay (plain, or
    cross-coupled between the channels), a six-stage phaser or an amplitude modulator, each
    driven by a parabolic-sine LFO per channel and followed by a one-pole tone filter.

    Settings (setParameter / getParameter): 0 shape (form), 1 delay ms, 2 depth (fraction of
    the delay, glides over a quarter second), 3 rate Hz, 4 stereo phase, 5 feedback, 6 mix,
    7 left phase, 8 right phase, 9 high-pass Hz, 10 rising delay, 11 tone (0..1 gives 750 Hz
    to 15 kHz). Delays and corner frequencies are held in ms and Hz, so the block sounds the
    same at every sample rate. */
class CDSPModulation : public CDSPBase,
                       public corvane::ForkSafe
{
public:
    enum Form { plainNoFeedback = 0, plainDelay = 1, phaser = 2, amplitude = 3 };

    CDSPModulation();
    ~CDSPModulation() override;

    /** Delays in samples and ring sizes follow the new rate (rings may grow: not on the audio
        thread); a running depth glide ends on its target. */
    float setSampleRate (float newSampleRate) override;
    void setParameter (std::uint32_t index, float value) override;
    float getParameter (std::uint32_t index) const override;
    void process (const float* const* inputs, float* const* outputs, std::int32_t numSamples) override;
    /** Not used: passes the signal through. */
    void process (const double* const* inputs, double* const* outputs, std::int32_t numSamples) override;
    /** Clears rings and filters; the LFO phases and a running glide continue. */
    void reset() override;

    /** Moves the glide, the LFO phases and the ring positions on as process would, without
        sound. */
    void skip (std::int32_t numSamples) noexcept;

    void setCrossCoupled (bool shouldCrossCouple) noexcept { crossCoupled = shouldCrossCouple; }

    //==============================================================================
    int getForm() const noexcept                     { return form; }
    std::uint32_t getDelaySamples() const noexcept   { return delaySamples; }
    std::uint32_t getDepthSamples() const noexcept   { return depthSamples; }
    bool isGliding() const noexcept                  { return glideCounter > 0; }
    float getGlideLength() const noexcept            { return glideLength; }
    float getToneFrequency() const noexcept          { return toneLeft.getFrequency(); }
    float getToneCoefficient() const noexcept        { return toneLeft.getA(); }
    float getHighPassCoefficient() const noexcept    { return highPassLeft.getCoefficient(); }
    std::size_t getRingSize() const noexcept         { return ringLeft.data.size(); }
    float getLeftPhase() const noexcept              { return phaseLeft; }
    float getRightPhase() const noexcept             { return phaseRight; }

private:
    struct Ring
    {
        corvane::ForkSafeVector<float> data;
        std::uint32_t writeIndex = 0;
        std::uint32_t mask = 0;

        void ensureHolds (std::uint32_t delay);
        void clear() noexcept;

        float read (float delay) const noexcept
        {
            const auto j = (std::uint32_t) delay;
            const float f = delay - (float) j;
            const float r0 = data[(writeIndex - j) & mask];
            const float r1 = data[(writeIndex - j - 1) & mask];
            return r0 + (r1 - r0) * f;
        }

        void write (float x) noexcept
        {
            writeIndex = (writeIndex + 1) & mask;
            data[writeIndex] = x;
        }
    };

    float stepShape (float& phase) const noexcept;
    void advanceGlide (std::int32_t numSamples) noexcept;
    void setDepth (float value);
    void growRings();

    void processPlain (const float* in, float* out, std::int32_t n, float& phase, Ring& ring,
                       CDSPHiPassMono& highPass, CDSPOnePoleFreq& tone) noexcept;
    void processCrossCoupled (const float* const* in, float* const* out, std::int32_t n) noexcept;
    void processPhaser (const float* const* in, float* const* out, std::int32_t n) noexcept;
    void processAmplitude (const float* const* in, float* const* out, std::int32_t n) noexcept;

    float feedforward = 0.0f;
    float wetGain = 1.0f;
    float feedback = 0.5f;
    float delayMs = 20.0f;
    float rateHz = 1.0f;
    float depth = 0.5f;
    float feedbackParam = 0.5f;
    float mixParam = 0.5f;
    float dryGain = 0.0f, wetMix = 0.0f;
    float stereoPhase = 0.5f;
    float phaseIncrement = 0.0f;
    float phaseLeft = 0.5f, phaseRight = 0.75f;
    float leftPhaseParam = 0.0f, rightPhaseParam = 0.0f;
    float shapeParam = 0.3f;
    int form = plainDelay;

    std::uint32_t delaySamples = 0;   // D
    std::uint32_t depthSamples = 0;   // H

    std::int32_t glideCounter = 0;
    std::uint32_t glideTarget = 0, glideStart = 0;
    std::int32_t glideDelta = 0;
    float glideStep = 0.0f, glideAccumulator = 0.0f;
    float glideLength = 0.0f;

    bool crossCoupled = false;
    bool risingDelay = true;

    Ring ringLeft, ringRight;
    CDSPHiPassMono highPassLeft, highPassRight;
    float toneParam = 1.0f;
    CDSPOnePoleFreq toneLeft, toneRight;

    float feedbackLeft = 0.0f, feedbackRight = 0.0f;
    float sweepMinimumHz = 200.0f, sweepMaximumHz = 4000.0f;
    float sweepMinimum = 0.0f, sweepMaximum = 0.0f, sweepRange = 0.0f;
    float frequencyLeft = 0.0f, frequencyRight = 0.0f;
    float coefficientLeft = 0.0f, coefficientRight = 0.0f;
    static constexpr int stages = 6;
    double allpassLeft[stages] {}, allpassRight[stages] {};
};
