/*
 * Unit tests for the sample-rate base, the sine LFO and the smoothed chaotic noise source. They
 * check rate validation, golden values at 44.1 and 48 kHz, and behaviour with unset or invalid
 * settings. They also check that jumping many samples at once, stepping one sample at a time and
 * the stereo and process forms all agree. The last tests cover the noise counter's wrap and how
 * reset and a rate change restart the running state.
 */
#include "engine/CDSPLFONoise.h"
#include "engine/CDSPLFOSin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Fed as both an invalid sample rate and an invalid frequency; it must be rejected like any other
// bad value.
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// Returned by value, so each caller starts from a fresh phase; at 44.1 kHz one cycle is 44100
// samples, so 22050 reaches the maximum.
CDSPLFOSin makeWow (float rate)
{
    CDSPLFOSin lfo;
    lfo.setSampleRate (rate);
    lfo.setRange (0.98f, 1.02f);
    lfo.setFrequency (2.0f);
    return lfo;
}
} // namespace

TEST (CDSPBase, SetSampleRateChangesOnlyForANewValidRate)
{
    // expectedResult is new rate over old rate, or 0 when the rate is rejected or unchanged: 48000
    // gives 48000 / 44100 ≈ 1.0884, and 44100 itself gives 0.
    struct Case { float rate; float expectedResult; float expectedRate; };
    const Case cases[] = {
        { 0.0f, 0.0f, 44100.0f },
        { 44100.0f, 0.0f, 44100.0f },
        { -48000.0f, 0.0f, 44100.0f },
        { notANumber, 0.0f, 44100.0f },
        { std::numeric_limits<float>::infinity(), 0.0f, 44100.0f },
        { 48000.0f, 48000.0f / 44100.0f, 48000.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh block per case, so each case starts from the default 44100.
        CDSPBase block;
        EXPECT_FLOAT_EQ (block.setSampleRate (c.rate), c.expectedResult) << c.rate;
        EXPECT_EQ (block.getSampleRate(), c.expectedRate) << c.rate;
        EXPECT_FLOAT_EQ (block.getInverseSampleRate(), 1.0f / c.expectedRate) << c.rate;
        // The derived values follow the stored rate, e.g. 48 samples per millisecond at 48 kHz and
        // 44.1 at every rejected rate.
        EXPECT_FLOAT_EQ (block.getSamplesPerMillisecond(), c.expectedRate * 0.001f) << c.rate;
    }
}

// Bounds 0.98 to 1.02 at 2 Hz: one cycle lasts 2 * rate / 2 samples, starting at the minimum.
TEST (CDSPLFOSin, GoldenValuesAtTwoRates)
{
    struct Case { float rate; int offset; float expected; };
    const Case cases[] = {
        { 44100.0f, 0, 0.9800000f },       { 48000.0f, 0, 0.9800000f },
        { 44100.0f, 1000, 0.9801645f },    { 48000.0f, 1000, 0.9801389f },
        { 44100.0f, 11025, 1.0000000f },   { 48000.0f, 12000, 1.0000000f },
        { 44100.0f, 22050, 1.0200000f },   { 48000.0f, 24000, 1.0200000f },
        { 44100.0f, 30000, 1.0096006f },   { 48000.0f, 30000, 1.0150000f },
        { 44100.0f, 100000, 1.0027130f },  { 48000.0f, 100000, 0.9822222f },
        { 44100.0f, 1234567, 0.9800089f }, { 48000.0f, 1234567, 1.0044915f },
    };

    for (const auto& c : cases)
    {
        auto jumped = makeWow (c.rate);
        // Offset 0 still yields 0.98 on the next read, so getNextValue returns the current value
        // and then moves n samples on.
        jumped.getNextValue (c.offset); // one jump over many cycles must wrap correctly
        EXPECT_NEAR (jumped.getNextValue (1), c.expected, 2.0e-6) << c.rate << " / " << c.offset;

        // Only offsets up to 50000 are also walked sample by sample; larger ones are checked by
        // the jump alone.
        if (c.offset > 50000)
            continue;

        // The per-element form walks the same curve one sample at a time.
        auto stepped = makeWow (c.rate);
        std::vector<float> values ((size_t) c.offset + 1, 0.0f);
        // addTo adds onto zeros, so the last element is the curve at sample offset, matching the
        // jumped read.
        stepped.addTo (values.data(), (int) values.size());
        EXPECT_NEAR (values.back(), c.expected, 1.0e-4) << c.rate << " / " << c.offset;

        // The right channel mirrors the left within the bounds.
        auto stereo = makeWow (c.rate);
        std::vector<double> left (values.size(), 0.0), right (values.size(), 0.0);
        stereo.addToStereo (left.data(), right.data(), (int) left.size());
        EXPECT_NEAR (left.back(), c.expected, 1.0e-4);
        // left + right equals minimum + maximum (0.98 + 1.02), so right = 2.0 - left.
        EXPECT_NEAR (left.back() + right.back(), 2.0, 1.0e-6);
    }
}

TEST (CDSPLFOSin, StandsStillWithoutAValidFrequency)
{
    CDSPLFOSin lfo;
    lfo.setRange (0.5f, 1.5f);
    lfo.setSampleRate (96000.0f); // no frequency yet: must not start running backwards
    // -1 marks a frequency that was never set.
    EXPECT_EQ (lfo.getFrequency(), -1.0f);

    // With no frequency the phase never moves, even over 10000 samples, so the output stays at the
    // minimum.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (lfo.getNextValue (10000), 0.5f);

    for (float bad : { -5.0f, notANumber })
    {
        lfo.setFrequency (bad);
        // Negative and NaN frequencies are stored as 0, and the output still stays at the minimum.
        EXPECT_EQ (lfo.getFrequency(), 0.0f);
        EXPECT_EQ (lfo.getNextValue (10000), 0.5f);
    }
}

TEST (CDSPLFOSin, BoundsSettersKeepTheRangeConsistent)
{
    CDSPLFOSin lfo;
    lfo.setMinimum (0.25f);
    lfo.setMaximum (2.0f);
    // Range is maximum minus minimum: 2.0 - 0.25.
    EXPECT_FLOAT_EQ (lfo.getRange(), 1.75f);
    lfo.setRange (-1.0f, -3.0f);
    // Reversed bounds are kept as given, so the range is -3 - (-1) = -2.
    EXPECT_FLOAT_EQ (lfo.getRange(), -2.0f);
    lfo.setMinimum (-1.0f);
    // Setting the minimum to its current value leaves the range unchanged.
    EXPECT_FLOAT_EQ (lfo.getRange(), -2.0f);
}

// The golden steps lie where the chaos is still contracting, so they do not depend on rounding.
TEST (CDSPLFONoise, GoldenValuesAtTwoRates)
{
    struct Case { float rate; int step; float expected; };
    const Case cases[] = {
        { 44100.0f, 1, -0.97190696f }, { 48000.0f, 1, -0.97415978f },
        { 44100.0f, 2, -0.94153494f }, { 48000.0f, 2, -0.94638544f },
        { 44100.0f, 5, -0.81397825f }, { 48000.0f, 5, -0.83123356f },
        { 44100.0f, 8, -0.71532941f }, { 48000.0f, 8, -0.72754973f },
        { 44100.0f, 13, -0.74194473f }, { 48000.0f, 13, -0.74922794f },
        { 44100.0f, 20, -0.66101062f }, { 48000.0f, 20, -0.66423833f },
    };

    CDSPLFONoise unset;
    EXPECT_EQ (unset.getNextValue (1), 0.0f) << "a new source is silent until its bounds are set";

    for (const auto& c : cases)
    {
        CDSPLFONoise source;
        source.setSampleRate (c.rate);
        // setOutputRange here and setRange below both set bounds -1 to 1 and must give the same
        // values.
        source.setOutputRange (-1.0f, 1.0f);
        float value = 0.0f;
        for (int i = 0; i < c.step; ++i)
            value = source.getNextValue (1);
        EXPECT_NEAR (value, c.expected, 1.0e-6) << c.rate << " / " << c.step;

        // process adds one step per sample to both channels.
        CDSPLFONoise processed;
        processed.setSampleRate (c.rate);
        processed.setRange (-1.0f, 1.0f);
        std::vector<float> left ((size_t) c.step, 0.5f), right ((size_t) c.step, -0.5f);
        float* channels[] = { left.data(), right.data() };
        // The same arrays serve as input and output, so each sample gains the noise value: 0.5 + v
        // on the left and -0.5 + v on the right.
        processed.process (channels, channels, c.step);
        EXPECT_NEAR (left.back(), 0.5f + c.expected, 1.0e-6);
        EXPECT_NEAR (right.back(), -0.5f + c.expected, 1.0e-6);
    }
}

TEST (CDSPLFONoise, StaysWithinItsBoundsAtTheExtremeRates)
{
    for (float rate : { 22050.0f, 192000.0f })
    {
        CDSPLFONoise noise;
        noise.setSampleRate (rate);
        noise.setRange (-1.0f, 1.0f);
        float lowest = 1.0f, highest = -1.0f;

        for (int i = 0; i < 1000000; ++i)
        {
            const float v = noise.getNextValue (1);
            // ASSERT stops at the first value outside the bounds rather than reporting a million
            // failures.
            ASSERT_TRUE (v >= -1.0f && v <= 1.0f) << rate << " step " << i << ": " << v;
            lowest = std::min (lowest, v);
            highest = std::max (highest, v);
        }

        EXPECT_GT (highest - lowest, 0.5f) << "the source keeps moving";
    }
}

// With bounds 0 and 1 the value is the state y, so the step after the wrap is predictable:
// y' = a y + (1 - a) g(1 * y), where without the wrap the counter would be 4000001.
TEST (CDSPLFONoise, CounterWrapsToOneAfterFourMillionSteps)
{
    CDSPLFONoise noise;
    noise.setRange (0.0f, 1.0f);
    // a ≈ 0.9719 at 44.1 kHz, the smoothing coefficient derived from 200 Hz.
    const float a = (float) std::exp (-2.0 * 3.141592653589793 * 200.0 / 44100.0);
    // For example g(0.5) = 2 · 0.5 · 0.5 + 0.5 = 1.0.
    const auto shape = [] (float t) { return 2.0f * t * (1.0f - std::abs (t)) + 0.5f; };

    for (int i = 0; i < 3; ++i)
        noise.getNextValue (1);                      // counter 1 -> 4

    noise.getNextValue (3999996);                    // counter -> 4000000
    const float atLimit = noise.getNextValue (1);    // counter -> 4000001, wraps to 1
    ASSERT_GT (atLimit, 0.0f);
    // The wrapped counter is 1, so g receives the state itself, not 4000001 times it.
    EXPECT_NEAR (noise.getNextValue (1), a * atLimit + (1.0f - a) * shape (atLimit), 1.0e-6);
}

TEST (CDSPLFO, ResetAndRateChangesRestartTheRunningState)
{
    auto sine = makeWow (48000.0f);
    sine.getNextValue (7000);
    sine.reset();
    EXPECT_FLOAT_EQ (sine.getNextValue (0), 0.98f);
    // 2.5 keeps only its fraction 0.5, half a cycle, which is where the maximum lies.
    sine.setStartPhase (2.5f); // folds to 0.5: the maximum
    sine.reset();
    EXPECT_FLOAT_EQ (sine.getNextValue (0), 1.02f);

    // The noise restarts its smoothing from 0: one step can move it by at most 1 - a.
    CDSPLFONoise noise;
    noise.setRange (0.0f, 1.0f);
    for (int i = 0; i < 5000; ++i)
        noise.getNextValue (1);

    // 1 - a ≈ 0.0281 at 44.1 kHz and ≈ 0.0130 at 96 kHz.
    const float oneMinusA44 = 1.0f - std::exp (-2.0f * 3.14159265f * 200.0f / 44100.0f);
    const float oneMinusA96 = 1.0f - std::exp (-2.0f * 3.14159265f * 200.0f / 96000.0f);
    noise.reset();
    // The 1.0001 factor leaves room for float rounding.
    EXPECT_LE (noise.getNextValue (1), oneMinusA44 * 1.0001f);

    for (int i = 0; i < 5000; ++i)
        noise.getNextValue (1);
    // The rate change reports 96000 / 44100 and also restarts the smoothing, now with the 96 kHz
    // coefficient.
    EXPECT_FLOAT_EQ (noise.setSampleRate (96000.0f), 96000.0f / 44100.0f);
    EXPECT_LE (noise.getNextValue (1), oneMinusA96 * 1.0001f);
}
