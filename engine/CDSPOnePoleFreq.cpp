/*
 * Implements the one-pole low-pass. setFrequency and setSampleRate derive the pole a from the held
 * frequency and the sample rate, with b = 1 - a. Every processing path runs the same recurrence y
 * = b x + a y and passes each result through cdsp::flush. The stereo process uses stateLeft and
 * stateRight, while tick and processMono use stateLeft alone, so mixing stereo and mono calls on
 * one instance mixes their histories.
 */
#include "engine/CDSPOnePoleFreq.h"

#include "engine/CDSPFlush.h"

CDSPOnePoleFreq::~CDSPOnePoleFreq() = default;

float CDSPOnePoleFreq::setSampleRate (float newSampleRate)
{
    const float ratio = CDSPBase::setSampleRate (newSampleRate);

    // Only a nonzero ratio from the base call rebuilds the pole for the held frequency, keeping
    // the corner in Hz, and clears both states; otherwise nothing changes.
    if (ratio != 0.0f)
    {
        a = cdsp::onePolePole (frequency, 1.0 / static_cast<double> (newSampleRate));
        b = 1.0f - a;
        reset();
    }

    return ratio;
}

// Has no indexed settings: the corner is set through setFrequency.
void CDSPOnePoleFreq::setParameter (std::uint32_t, float) {}

float CDSPOnePoleFreq::getParameter (std::uint32_t) const { return 0.0f; }

void CDSPOnePoleFreq::process (const float* const* inputs, float* const* outputs, std::int32_t numSamples)
{
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    // Works on local copies of the states and stores them back once, after the loop.
    float sL = stateLeft, sR = stateRight;

    for (std::int32_t i = 0; i < numSamples; ++i)
    {
        sL = cdsp::flush (b * inL[i] + a * sL);
        sR = cdsp::flush (b * inR[i] + a * sR);
        outL[i] = sL;
        outR[i] = sR;
    }

    stateLeft = sL;
    stateRight = sR;
}

void CDSPOnePoleFreq::process (const double* const* inputs, double* const* outputs, std::int32_t numSamples)
{
    for (std::int32_t i = 0; i < numSamples; ++i)
    {
        // Unlike the float path, this reads and writes the members on every sample; the arithmetic
        // stays in float.
        stateLeft = cdsp::flush (b * static_cast<float> (inputs[0][i]) + a * stateLeft);
        stateRight = cdsp::flush (b * static_cast<float> (inputs[1][i]) + a * stateRight);
        outputs[0][i] = static_cast<double> (stateLeft);
        outputs[1][i] = static_cast<double> (stateRight);
    }
}

void CDSPOnePoleFreq::reset()
{
    stateLeft = 0.0f;
    stateRight = 0.0f;
}

// Advances only the left state by one sample; this overload returns nothing.
void CDSPOnePoleFreq::tick (double x)
{
    stateLeft = cdsp::flush (a * stateLeft + b * static_cast<float> (x));
}

float CDSPOnePoleFreq::tick (float x)
{
    stateLeft = cdsp::flush (a * stateLeft + b * x);
    return stateLeft;
}

// Both pointer overloads dereference x, so it must point to a sample.
void CDSPOnePoleFreq::tick (const double* x)
{
    tick (*x);
}

float CDSPOnePoleFreq::tick (const float* x)
{
    return tick (*x);
}

void CDSPOnePoleFreq::processMono (const double* input, double* output, std::int32_t numSamples)
{
    for (std::int32_t i = 0; i < numSamples; ++i)
    {
        stateLeft = cdsp::flush (a * stateLeft + b * static_cast<float> (input[i]));
        output[i] = static_cast<double> (stateLeft);
    }
}

void CDSPOnePoleFreq::processMono (const float* input, float* output, std::int32_t numSamples)
{
    float s = stateLeft;

    for (std::int32_t i = 0; i < numSamples; ++i)
    {
        s = cdsp::flush (a * s + b * input[i]);
        output[i] = s;
    }

    stateLeft = s;
}

void CDSPOnePoleFreq::setFrequency (float hz)
{
    hz = cdsp::sanitiseFrequency (hz);

    // b == 0 only in the unconfigured state (or at 0 Hz), where a request for the construction
    // frequency must still take effect instead of leaving a filter that outputs 0.
    if (hz == frequency && b != 0.0f)
        return;

    // By the class formula, 1000 Hz at 48 kHz gives a ≈ exp(-0.1309) ≈ 0.877 and b ≈ 0.123. The
    // frequency is stored, so the early return above compares against the last applied value.
    a = cdsp::onePolePole (hz, static_cast<double> (inverseSampleRate));
    frequency = hz;
    b = 1.0f - a;
}
