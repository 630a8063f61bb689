#pragma once

#include <cstdint>

namespace corvane::tav::dsp
{
/** One LFO waveform: a phase in [0, 1) advanced by whole samples, and the
    waveform's value at that phase. Shapes live in LfoOsc's fixed storage, so
    they must not allocate. */
class LfoOscInterface
{
public:
    LfoOscInterface() = default;
    virtual ~LfoOscInterface() = default;

    /** Ignored unless the rate is finite and positive. */
    virtual void setSampleRate (float hz);
    /** Seconds per cycle; ignored unless finite and positive. */
    virtual void setPeriod (float seconds);
    virtual void setPhase (double newPhase);
    virtual void setParam (std::int32_t index, double value);
    virtual bool isParamIndexValid (unsigned index) const;
    virtual void advance (std::int32_t samples);
    virtual float getValue() const = 0;
    virtual double getPhase() const { return phase; }
    virtual void reset();

    double getIncrement() const noexcept { return increment; }
    float getSampleRate() const noexcept { return sampleRate; }
    float getPeriod() const noexcept     { return period; }

protected:
    void updateIncrement() noexcept;

    double phase = 0.0;
    double increment = 1.0 / 44100.0;
    float sampleRate = 44100.0f;
    float period = 1.0f;
};
} // namespace corvane::tav::dsp
