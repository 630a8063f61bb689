#pragma once

/** Chaotic noise source that drives the layers' drift. */
class CDSPLFONoise
{
public:
    CDSPLFONoise() = default;
    virtual ~CDSPLFONoise() = default;

    void setOutputRange (float minimum, float maximum) noexcept { outMin = minimum; outMax = maximum; }
    virtual void setSampleRate (double newSampleRate) { sampleRate = newSampleRate; }

private:
    float outMin = 0.0f, outMax = 1.0f;
    double sampleRate = 44100.0;
};
