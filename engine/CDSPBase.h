#pragma once

#include <cstdint>

/** Base of the small stereo signal blocks. None binds host parameters: owners call the setters.
    Blocks are prepared with setSampleRate and then run on the audio thread only. */
class CDSPBase
{
public:
    CDSPBase() = default;
    virtual ~CDSPBase();

    /** Returns new rate / previous rate. A rate of 0, a negative or non-finite rate, or the
        present rate changes nothing and returns 0. */
    virtual float setSampleRate (float newSampleRate);
    virtual void setParameter (std::uint32_t index, float value);
    virtual float getParameter (std::uint32_t index) const;
    /** Two channels; inputs and outputs may be the same arrays. */
    virtual void process (const float* const* inputs, float* const* outputs, std::int32_t numSamples);
    virtual void process (const double* const* inputs, double* const* outputs, std::int32_t numSamples);
    /** Clears the running state. */
    virtual void reset();

    float getSampleRate() const noexcept { return sampleRate; }
    float getInverseSampleRate() const noexcept { return inverseSampleRate; }
    float getRateRatio() const noexcept { return rateRatio; }
    float getSamplesPerMillisecond() const noexcept { return samplesPerMillisecond; }

protected:
    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float rateRatio = 1.0f;
    float samplesPerMillisecond = 44.1f;
};
