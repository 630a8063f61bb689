#pragma once

#include "engine/LfoOscInterface.h"
#include "engine/LfoOscNoiseRed.h"
#include "engine/LfoOscSaw.h"
#include "engine/LfoOscSin.h"
#include "engine/LfoOscSquare.h"
#include "engine/LfoOscUnipolarSqr.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace corvane::tav::dsp
{
/** Holds one LFO shape in fixed storage and glides its output.

    A shape change destroys and constructs the shape in place (no allocation,
    safe on the audio thread) and keeps the phase; the glide's state is kept
    too, so the output moves smoothly from the old waveform into the new one.
    The glide time is a fraction of the LFO period. */
class LfoOsc
{
public:
    enum ShapeClass : std::int32_t
    {
        noShape = -1,
        sine = 0,
        square,
        unipolarSquare,
        saw,
        redNoise
    };

    LfoOsc();
    ~LfoOsc();

    void advance (std::int32_t samples);
    float getValue() const;

    /** Replaces the shape unless it is already of that class. */
    void setShapeClass (std::int32_t newClass);
    std::int32_t getShapeClass() const noexcept { return shapeClass; }

    void setPeriod (float seconds);
    void setSampleRate (float hz);
    /** Glide time as a fraction of the period; 0 or less turns the glide off. */
    void setSmoothing (float fractionOfPeriod);
    void setPhase (double phase);

    float getPeriod() const noexcept                { return period; }
    float getSampleRate() const noexcept            { return sampleRate; }
    float getSmoothingCoefficient() const noexcept  { return smoothingCoefficient; }
    bool isSmoothingActive() const noexcept         { return smoothingActive; }

    LfoOscInterface& getShape() noexcept             { return *shape; }
    const LfoOscInterface& getShape() const noexcept { return *shape; }

    /** 2^x as 2^floor(x) * (1 + 2f/3 + f^2/3), f = x - floor(x): exact at whole numbers. */
    static float fastPow2 (float x) noexcept;

private:
    void construct (std::int32_t newClass);
    void destroy() noexcept;
    void updateSmoothing() noexcept;

    static constexpr std::size_t storageSize = std::max ({ sizeof (LfoOscSin), sizeof (LfoOscSquare),
                                                           sizeof (LfoOscUnipolarSqr), sizeof (LfoOscSaw),
                                                           sizeof (LfoOscNoiseRed) });
    static constexpr std::size_t storageAlign = std::max ({ alignof (LfoOscSin), alignof (LfoOscSquare),
                                                            alignof (LfoOscUnipolarSqr), alignof (LfoOscSaw),
                                                            alignof (LfoOscNoiseRed) });

    alignas (storageAlign) unsigned char storage[storageSize];
    LfoOscInterface* shape = nullptr;
    std::int32_t shapeClass = noShape;

    float sampleRate = 44100.0f;
    float period = 1.0f;
    float params[2] = { 0.0f, 0.0f };

    float smoothing = 0.0f;
    float smoothedValue = 0.0f;
    float smoothingCoefficient = 0.0f;
    bool smoothingActive = false;

    LfoOsc (const LfoOsc&) = delete;
    LfoOsc& operator= (const LfoOsc&) = delete;
};
} // namespace corvane::tav::dsp
