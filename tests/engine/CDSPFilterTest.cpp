/*
 * Tests the one-pole low-pass, the mono and stereo high-passes, the low-frequency warmth block and
 * the waveshaper. measureGainDb runs a sine on the left channel and a cosine on the right through
 * an in-place process in 64-sample calls, discards the first second, and compares output power
 * with input power over whole cycles. A table of cases applies it to each block across rates and
 * frequencies. The other tests drive impulses, bad corners, NaN inputs and state-clearing events,
 * then check the waveshaper's curve and the warmth block's amount.
 */
#include "engine/CDSPHiPass.h"
#include "engine/CDSPHiPassMono.h"
#include "engine/CDSPLFWarmth.h"
#include "engine/CDSPOnePoleFreq.h"
#include "engine/CDSPWaveshaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

namespace
{
using StereoProcess = std::function<void (float* const* channels, int numSamples)>;

/** Gain in dB of a sine at hz through an in-place stereo process, run in 64-sample calls: one
    second to settle, then at least half a second of whole cycles. Every output must be finite. */
double measureGainDb (const StereoProcess& process, int rate, int hz)
{
    // For example, 285 Hz at 44.1 kHz has gcd 15, so 2940 samples hold exactly 19 cycles.
    const int unit = rate / std::gcd (rate, hz); // samples holding a whole number of cycles
    // Smallest multiple of unit reaching half a second: 22050 / 2940 = 7.5, rounded up to 8 units
    // or 23520 samples.
    const int measured = unit * ((rate / 2 + unit - 1) / unit);
    const int total = rate + measured;
    const double w = 2.0 * 3.141592653589793 * hz / rate;
    double inputPower = 0.0, leftPower = 0.0, rightPower = 0.0;
    float left[64], right[64];
    float* channels[] = { left, right };

    for (int start = 0; start < total; start += 64)
    {
        const int n = std::min (64, total - start);
        for (int i = 0; i < n; ++i)
        {
            left[i] = (float) std::sin (w * (start + i));
            // Over whole cycles the cosine has the same power as the sine, so one input power
            // serves both channels and their outputs can be compared.
            right[i] = (float) std::cos (w * (start + i));
        }

        process (channels, n);

        for (int i = 0; i < n; ++i)
        {
            EXPECT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i]));
            // The first second is left for settling and is not measured.
            if (start + i < rate)
                continue;
            const double x = std::sin (w * (start + i));
            inputPower += x * x;
            leftPower += (double) left[i] * left[i];
            rightPower += (double) right[i] * right[i];
        }
    }

    EXPECT_NEAR (leftPower, rightPower, 1.0e-3 * inputPower) << "both channels filtered alike";
    return 10.0 * std::log10 (leftPower / inputPower);
}
} // namespace

// Expected: the exact response of the one-pole designs (a = exp(-2 pi fc / fs)) at the test
// frequency, to 0.01 dB. The analog corner would read -3.01 dB; the table keeps every corner
// in Hz from 22.05 to 192 kHz, which a coefficient tied to 44.1 kHz would miss by several dB.
TEST (CDSPFilters, MagnitudeResponsesAcrossSampleRates)
{
    enum Block { lowPass, highPassMono, highPassStereo, warmth };
    // corner is ignored for warmth; expectedDb is the exact one-pole response at hz.
    struct Case { Block block; float corner; int rate; int hz; double expectedDb; };
    const Case cases[] = {
        { lowPass, 450.0f, 22050, 450, -3.004 },
        { lowPass, 450.0f, 192000, 1800, -12.303 },
        { lowPass, 750.0f, 48000, 750, -3.007 },
        { lowPass, 15000.0f, 44100, 15000, -1.662 },
        { lowPass, 15000.0f, 192000, 3750, -0.258 },
        { highPassMono, 60.0f, 22050, 60, -2.936 },
        { highPassMono, 60.0f, 44100, 600, -0.006 },
        { highPassMono, 60.0f, 192000, 60, -3.002 },
        { highPassMono, 60.0f, 192000, 15, -12.296 },
        { highPassMono, 275.0f, 96000, 275, -2.932 },
        { highPassStereo, 180.0f, 22050, 180, -2.788 },
        { highPassStereo, 180.0f, 192000, 45, -12.279 },
        { highPassStereo, 60.0f, 96000, 60, -2.993 },
        // warmth, amount 1: input + 180 Hz high-pass then 450 Hz low-pass
        { warmth, 0.0f, 44100, 285, 4.728 },
        { warmth, 0.0f, 22050, 1000, 2.388 },
        { warmth, 0.0f, 96000, 50, 1.038 },
        { warmth, 0.0f, 192000, 285, 4.692 },
        { warmth, 0.0f, 44100, 5000, 0.389 },
    };

    for (const auto& c : cases)
    {
        const float rate = (float) c.rate;
        double gainDb = 0.0;

        switch (c.block)
        {
            case lowPass:
            {
                CDSPOnePoleFreq filter;
                filter.setFrequency (c.corner); // at 44.1 kHz; the rate change keeps the Hz
                filter.setSampleRate (rate);
                gainDb = measureGainDb ([&] (float* const* ch, int n) { filter.process (ch, ch, n); }, c.rate, c.hz);
                break;
            }
            case highPassMono:
            {
                CDSPHiPassMono left, right;
                // Each channel needs its own mono filter, because each filter keeps its own state.
                for (auto* f : { &left, &right })
                {
                    f->setFrequency (c.corner);
                    f->setSampleRate (rate);
                }
                gainDb = measureGainDb ([&] (float* const* ch, int n) { left.process (ch[0], ch[0], n);
                                                                        right.process (ch[1], ch[1], n); },
                                        c.rate, c.hz);
                break;
            }
            case highPassStereo:
            {
                CDSPHiPass filter;
                filter.setSampleRate (rate);
                // The stereo high-pass takes its corner through parameter 0, written here after
                // the rate.
                filter.setParameter (0, c.corner);
                gainDb = measureGainDb ([&] (float* const* ch, int n) { filter.process (ch, ch, n); }, c.rate, c.hz);
                break;
            }
            case warmth:
            {
                CDSPLFWarmth block;
                block.setSampleRate (rate);
                // Parameter 0.5 gives amount 1; the warmth test below shows 0.25 giving 0.5.
                block.setParameter (0, 0.5f);
                gainDb = measureGainDb ([&] (float* const* ch, int n) { block.process (ch, ch, n); }, c.rate, c.hz);
                break;
            }
        }

        EXPECT_NEAR (gainDb, c.expectedDb, 0.01) << "block " << c.block << ", corner " << c.corner
                                                 << " Hz, " << c.rate << " Hz, at " << c.hz << " Hz";
    }
}

// Silence after an impulse must decay to exact zeros without passing through denormals.
TEST (CDSPFilters, DecayFlushesDenormalsToZero)
{
    // The lambda is generic over the sample type, taken from the second argument, so one check
    // covers float and double. A unit impulse followed by 399999 zeros must never produce a
    // subnormal and must end at exactly zero.
    const auto expectCleanDecay = [] (auto& block, auto sample, const char* name)
    {
        using Sample = decltype (sample);
        std::vector<Sample> left (400000, Sample (0)), right (400000, Sample (0));
        left[0] = right[0] = Sample (1);
        Sample* channels[] = { left.data(), right.data() };
        block.process (channels, channels, (int) left.size());

        for (const auto* channel : { &left, &right })
        {
            for (Sample v : *channel)
                ASSERT_NE (std::fpclassify (v), FP_SUBNORMAL) << name;
            EXPECT_EQ (channel->back(), Sample (0)) << name;
        }
    };

    CDSPOnePoleFreq lowPass;
    lowPass.setFrequency (450.0f);
    expectCleanDecay (lowPass, 0.0f, "one-pole");

    CDSPHiPass highPass;
    // The stereo high-pass runs once on double buffers and, after a reset, once on float buffers,
    // with its corner left at the construction value.
    expectCleanDecay (highPass, 0.0, "high-pass, double states");
    highPass.reset();
    expectCleanDecay (highPass, 0.0f, "high-pass, float output");

    CDSPHiPassMono mono;
    // The mono high-pass gets the same impulse check inline, on double samples only.
    std::vector<double> samples (400000, 0.0);
    samples[0] = 1.0;
    mono.process (samples.data(), samples.data(), (int) samples.size());
    for (double v : samples)
        ASSERT_NE (std::fpclassify (v), FP_SUBNORMAL);
    EXPECT_EQ (samples.back(), 0.0);
}

TEST (CDSPFilters, BadFrequenciesAndInputsNeverLatchNaN)
{
    CDSPOnePoleFreq lowPass;
    CDSPHiPass highPass;
    CDSPHiPassMono mono;

    // Negative, NaN and infinite corners must each leave every coefficient within 0 to 1.
    for (float bad : { -100.0f, std::nanf (""), INFINITY })
    {
        lowPass.setFrequency (bad);
        highPass.setFrequency (bad);
        mono.setFrequency (bad);
        EXPECT_TRUE (lowPass.getA() >= 0.0f && lowPass.getA() <= 1.0f) << bad;
        EXPECT_TRUE (highPass.getCoefficient() >= 0.0f && highPass.getCoefficient() <= 1.0f) << bad;
        EXPECT_TRUE (mono.getCoefficient() >= 0.0f && mono.getCoefficient() <= 1.0f) << bad;
    }

    lowPass.setFrequency (1000.0f);
    highPass.setFrequency (100.0f);
    mono.setFrequency (100.0f);
    // NaN and infinity sit mid-block, and the samples after them must come out finite.
    float left[] = { 0.5f, std::nanf (""), INFINITY, 0.5f, 0.25f };
    float right[] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.25f };
    float* channels[] = { left, right };
    float monoSamples[] = { 0.5f, std::nanf (""), 0.5f, 0.5f };

    lowPass.process (channels, channels, 5);
    EXPECT_TRUE (std::isfinite (left[4])) << "a NaN input must not hold the state at NaN";
    // The low-pass overwrote left in place, so the NaN is planted again for the high-pass.
    left[1] = std::nanf ("");
    highPass.process (channels, channels, 5);
    EXPECT_TRUE (std::isfinite (left[4]));
    mono.process (monoSamples, monoSamples, 4);
    EXPECT_TRUE (std::isfinite (monoSamples[3]));
}

TEST (CDSPFilters, StatesClearOnResetRateAndFrequencyChangesAsSpecified)
{
    // One-pole: frequency changes keep the states, reset and rate changes clear them.
    CDSPOnePoleFreq lowPass;
    EXPECT_EQ (lowPass.tick (1.0f), 0.0f) << "unconfigured: a = 1, b = 0";
    lowPass.setFrequency (15000.0f);
    // exp(-2 pi x 15000 / 44100) = exp(-2.137), about 0.118.
    EXPECT_NEAR (lowPass.getA(), 0.118, 0.0005);
    EXPECT_FLOAT_EQ (lowPass.getB(), 1.0f - lowPass.getA());
    for (int i = 0; i < 100; ++i)
        lowPass.tick (1.0f);
    lowPass.setFrequency (2000.0f);
    EXPECT_NEAR (lowPass.tick (1.0f), 1.0f, 1.0e-5);
    lowPass.reset();
    // From cleared state the first output is a x 0 + b x 1 = b.
    EXPECT_FLOAT_EQ (lowPass.tick (1.0f), lowPass.getB());
    lowPass.tick (1.0f);
    lowPass.setSampleRate (48000.0f);
    // A rate change also clears the state, giving b again rather than a value near 1.
    EXPECT_FLOAT_EQ (lowPass.tick (1.0f), lowPass.getB());

    // Never configured, then a new rate: the construction frequency of 44100 Hz applies.
    CDSPOnePoleFreq fresh;
    fresh.setSampleRate (48000.0f);
    // exp(-2 pi x 44100 / 48000) = exp(-5.773), about 0.00311.
    EXPECT_NEAR (fresh.getA(), 0.00311, 0.00001);
    // Asking for the construction frequency before any rate change must configure the filter.
    CDSPOnePoleFreq asked;
    asked.setFrequency (44100.0f);
    // At 44.1 kHz, a = exp(-2 pi), about 0.0019, so b is about 0.998.
    EXPECT_GT (asked.getB(), 0.99f);

    // Mono high-pass: the present frequency keeps the states, a new one clears them.
    CDSPHiPassMono mono;
    float one = 1.0f, out = 0.0f;
    mono.process (&one, &out, 1);
    // Fresh states: c x 0 + (1 - 0) = 1.
    EXPECT_EQ (out, 1.0f);
    mono.setFrequency (60.0f);
    mono.process (&one, &out, 1);
    // With the states kept, y1 = 1 and x - x1 = 0, which leaves c.
    EXPECT_FLOAT_EQ (out, mono.getCoefficient()) << "c * y1 + (x - x1) with the states kept";
    mono.setFrequency (120.0f);
    // 120 Hz is a new corner, so the states clear and a first sample of 1 passes unchanged; the
    // next sample gives c.
    EXPECT_EQ (mono.processSample (1.0f), 1.0f) << "cleared states";
    EXPECT_FLOAT_EQ (mono.processSample (1.0f), mono.getCoefficient());

    // Stereo high-pass: reset, rate and frequency changes all clear.
    CDSPHiPass stereo;
    // For each event, one sample of 1 fills the states and the input is set back to 1; after the
    // event, cleared states must pass the 1 unchanged on both channels.
    for (const auto& change : std::vector<std::function<void()>> { [&] { stereo.reset(); },
                                                                   [&] { stereo.setSampleRate (96000.0f); },
                                                                   [&] { stereo.setParameter (3, 250.0f); } })
    {
        float l = 1.0f, r = 1.0f;
        float* ch[] = { &l, &r };
        stereo.process (ch, ch, 1);
        l = r = 1.0f;
        change();
        stereo.process (ch, ch, 1);
        EXPECT_EQ (l, 1.0f);
        EXPECT_EQ (r, 1.0f);
    }
    // The value written through parameter 3 reads back through parameter 0.
    EXPECT_EQ (stereo.getParameter (0), 250.0f);
}

TEST (CDSPWaveshaper, TransferCurve)
{
    struct Case { float drive; float input; float expected; };
    const Case cases[] = {
        { 0.0f, 0.3f, 0.3f },      { 0.0f, -0.7f, -0.7f },     // identity
        { 1.0f, 0.0f, 0.0f },      { 1.0f, 1.0f, 1.0f },        { 1.0f, -1.0f, -1.0f },
        { 1.0f, 0.1f, 0.426471f }, { 1.0f, 0.5f, 0.870000f },   { 1.0f, -0.25f, -0.690476f },
        { 1.0f, 2.0f, 1.080745f }, { 0.5f, 0.5f, 0.685000f },
        { 5.0f, 0.5f, 0.870000f }, { -1.0f, 0.5f, 0.5f },        // drive held to 0..1
    };

    for (const auto& c : cases)
    {
        CDSPWaveshaper shaper;
        // Drive goes in through parameter 7 and reads back through parameter 0, held to 0..1.
        shaper.setParameter (7, c.drive);
        // The right channel gets the negated input and must give the negated output, so the curve
        // is odd.
        float left = c.input, right = -c.input;
        float* ch[] = { &left, &right };
        shaper.process (ch, ch, 1);
        // For example, at drive 1 an input of 0.5 maps to 0.87 and 2.0 maps to about 1.0807, so
        // inputs past 1 come out above 1.
        EXPECT_NEAR (left, c.expected, 1.0e-6) << c.drive << " / " << c.input;
        EXPECT_NEAR (right, -c.expected, 1.0e-6);
        EXPECT_EQ (shaper.getParameter (0), std::min (std::max (c.drive, 0.0f), 1.0f));
    }

    CDSPWaveshaper shaper;
    shaper.setDrive (1.0f);
    // A sweep from -4 to 4 in steps of 0.001 at full drive must stay finite throughout.
    for (float x = -4.0f; x <= 4.0f; x += 0.001f)
        ASSERT_TRUE (std::isfinite (shaper.shape (x))) << x;
}

TEST (CDSPLFWarmth, AddsTheBandToTheDrySignal)
{
    CDSPLFWarmth warmth;
    warmth.setParameter (0, 0.25f);
    EXPECT_FLOAT_EQ (warmth.getParameter (0), 0.25f);
    // The amount is twice the parameter: 0.25 gives 0.5.
    EXPECT_FLOAT_EQ (warmth.getAmount(), 0.5f);

    // DC passes unchanged once the high-pass has settled; longer than a chunk of 64.
    std::vector<double> left (20000, 0.5), right (20000, -0.5);
    double* ch[] = { left.data(), right.data() };
    warmth.process (ch, ch, (int) left.size());
    // The last of 20000 samples must lie within 1e-5 of the input.
    EXPECT_NEAR (left.back(), 0.5, 1.0e-5);
    EXPECT_NEAR (right.back(), -0.5, 1.0e-5);
    // Early in the run the band still carries the step, so the output rises above the input.
    EXPECT_GT (left[100], 0.5) << "the band adds to the onset";

    // Amount 0 is the identity.
    warmth.setParameter (0, 0.0f);
    // The reset clears the DC state left by the run above, so it cannot leak into the identity
    // check.
    warmth.reset();
    std::vector<float> l { 0.1f, -0.9f, 0.3f }, r { 0.2f, 0.4f, -0.6f };
    auto lIn = l, rIn = r;
    float* fch[] = { l.data(), r.data() };
    warmth.process (fch, fch, 3);
    // Exact equality: amount 0 must leave every sample bit for bit.
    EXPECT_EQ (l, lIn);
    EXPECT_EQ (r, rIn);
}
