/*
 * Checks the three-band layer equaliser through a small rig that owns a test parameter tree and an
 * EQ bound to it. The rig writes band gains, runs eight empty process calls so the gain glide has
 * moved before any audio is measured, and then feeds audio in 64-sample sub-blocks. Two helpers
 * make stereo sines and measure the gain in dB over the second half of a buffer, so filter
 * settling at the start is left out. The tests cover band gains against reference values,
 * near-transparency when flat, non-finite input, finiteness and real-time behaviour at every rate,
 * and distinct noise seeds.
 */
#include "engine/EQ.h"
#include "support/LayerParameterTree.h"
#include "support/RealtimeCheck.h"
#include "tests/support/EqualiserDither.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace
{
struct LayerEQ
{
    // The EQ is built at 44100 and then moved to the test rate, so the rate-change path is
    // exercised as well. The layer index selects which layer's parameters the EQ reads, and
    // setGains writes to that same layer through eq.getLayer().
    LayerEQ (float rate, int layer = 0) : eq (tree.tree, 44100.0f, layer)
    {
        eq.setSampleRate (rate);
    }

    // Gains are in the units the tests use (±6, ±3). The three values are written first and then
    // the glide steps run, so all bands move together.
    void setGains (float low, float mid, float high)
    {
        tree.set (eq.getLayer(), LayerParam::EQLowGain, low);
        tree.set (eq.getLayer(), LayerParam::EQMidGain, mid);
        tree.set (eq.getLayer(), LayerParam::EQHighGain, high);

        // Each process call is one glide step.
        juce::AudioBuffer<float> none (2, 1);
        // The buffer holds one sample but the count is 0, so no audio is touched; only the
        // per-call glide advances.
        for (int i = 0; i < 8; ++i)
            eq.process (none, 0, 0);
    }

    // Processes in sub-blocks of 64, as the layer does.
    void process (juce::AudioBuffer<float>& buffer)
    {
        // The last piece is shorter when the length is not a multiple of 64. For example, 100
        // samples run as 64 and then 36.
        for (int start = 0; start < buffer.getNumSamples(); start += 64)
            eq.process (buffer, start, std::min (64, buffer.getNumSamples() - start));
    }

    lyrntest::LayerParameterTree tree;
    EQ eq;
};

// Both channels get the same sine. The phase is computed in double from the sample index each
// time, so no phase error builds up along the buffer.
juce::AudioBuffer<float> sine (float frequency, float rate, int numSamples, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate));
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v);
    }
    return buffer;
}

// Compares channel 0 energy of output to input over the second half. For example, an output energy
// four times the input gives 10·log10(4) ≈ 6.02 dB.
double decibelsOverSecondHalf (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out)
{
    double e0 = 0.0, e1 = 0.0;
    for (int i = in.getNumSamples() / 2; i < in.getNumSamples(); ++i)
    {
        e0 += (double) in.getSample (0, i) * in.getSample (0, i);
        e1 += (double) out.getSample (0, i) * out.getSample (0, i);
    }
    return 10.0 * std::log10 (e1 / e0);
}
} // namespace

// Sines at the centres of the low (40 Hz), mid (400 Hz) and high (5 kHz)
// bands, default crossovers. The saturation blend makes a +6 dB band louder
// and a -6 dB band quieter than the nominal gain at low levels, and a boost
// flattens at high levels. Reference values from an independent
// double-precision model.
TEST (LayerEQ, BandGainsAtTheBandCentres)
{
    struct Row { float rate; float level; float gains[3]; double decibels[3]; };
    // Each row holds the rate, the sine amplitude, the low/mid/high gains, and the expected dB at
    // the 40 Hz, 400 Hz and 5 kHz centres. The 0.5 rows test the high-level behaviour described
    // above.
    const Row rows[] = {
        { 48000.0f, 0.01f, {  6.0f,  0.0f,  0.0f }, {  9.646,  -2.675,  -0.008 } },
        { 48000.0f, 0.01f, {  0.0f,  6.0f,  0.0f }, {  2.725,  11.850,   2.817 } },
        { 48000.0f, 0.01f, {  0.0f,  0.0f,  6.0f }, { -0.007,  -2.327,  10.071 } },
        { 48000.0f, 0.01f, { -6.0f,  0.0f,  0.0f }, { -7.995,   1.182,   0.003 } },
        { 48000.0f, 0.01f, {  0.0f, -6.0f,  0.0f }, { -0.261, -27.348,  -0.959 } },
        { 48000.0f, 0.01f, {  0.0f,  0.0f, -6.0f }, {  0.003,   1.192,  -8.585 } },
        { 96000.0f, 0.01f, {  6.0f,  0.0f,  0.0f }, {  9.629,  -3.314,  -0.007 } },
        { 96000.0f, 0.01f, {  0.0f,  6.0f,  0.0f }, {  2.894,  11.970,   2.208 } },
        { 96000.0f, 0.01f, {  0.0f,  0.0f,  6.0f }, { -0.008,  -1.883,   9.652 } },
        { 96000.0f, 0.01f, { -6.0f,  0.0f,  0.0f }, { -7.777,   1.232,   0.002 } },
        { 96000.0f, 0.01f, {  0.0f, -6.0f,  0.0f }, { -0.278, -21.039,  -0.534 } },
        { 96000.0f, 0.01f, {  0.0f,  0.0f, -6.0f }, {  0.003,   1.304,  -9.893 } },
        { 48000.0f, 0.5f,  {  6.0f,  0.0f,  0.0f }, {  7.051,  -2.637,  -0.008 } },
        { 48000.0f, 0.5f,  {  0.0f, -6.0f,  0.0f }, { -0.262, -19.639,  -0.940 } },
        { 48000.0f, 0.5f,  {  0.0f,  0.0f,  6.0f }, { -0.007,  -2.329,   6.502 } },
    };
    const float centres[] = { 40.0f, 400.0f, 5000.0f };

    for (const auto& row : rows)
    {
        for (int band = 0; band < 3; ++band)
        {
            // A fresh EQ is built for every band so no filter state carries over from the previous
            // sine. Layer 0 is used at 48 kHz and layer 1 otherwise, which exercises both
            // parameter sets.
            LayerEQ f (row.rate, row.rate == 48000.0f ? 0 : 1);
            f.setGains (row.gains[0], row.gains[1], row.gains[2]);

            // Half a second of sine: at 48 kHz that is 24000 samples, of which the last 12000 are
            // measured.
            const auto in = sine (centres[band], row.rate, (int) row.rate / 2, row.level);
            auto out = in;
            f.process (out);

            EXPECT_NEAR (decibelsOverSecondHalf (in, out), row.decibels[band], 0.002)
                << row.rate << " Hz, level " << row.level << ", gains " << row.gains[0] << " " << row.gains[1] << " " << row.gains[2]
                << ", at " << centres[band] << " Hz";
        }
    }
}

TEST (LayerEQ, FlatPassesTheInputWithOnlyDitherAndGuardsSilence)
{
    LayerEQ f (48000.0f);
    f.setGains (0.0f, 0.0f, 0.0f);

    // 4800 samples of a 1 kHz sine at half scale.
    const auto in = sine (1000.0f, 48000.0f, 4800, 0.5f);
    auto out = in;
    f.process (out);

    // Within the dither of the sample, or of the guard signal where the sine crosses zero.
    using lyrntest::EqualiserDither;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < in.getNumSamples(); ++i)
        {
            // The allowed error grows with the sample's magnitude. At a zero crossing only the
            // guard terms remain, which covers the guard signal the EQ adds.
            const auto level = std::abs (in.getSample (ch, i)) + EqualiserDither::guard;
            ASSERT_NEAR (out.getSample (ch, i), in.getSample (ch, i), EqualiserDither::tolerance (level, 1.0, 1, level) + EqualiserDither::guard) << i;
        }
    }

    // Silence leaves as a tiny signal, never as denormals or exact zeros in the filters.
    LayerEQ quiet (48000.0f);
    // Non-zero gains make every band's filter do work on the silent input.
    quiet.setGains (3.0f, -3.0f, 3.0f);
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    quiet.process (silence);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
        {
            // std::isnormal rejects zero, subnormals, infinities and NaN. Each output sample must
            // therefore be a tiny normal number, below 2e-7 in size.
            EXPECT_LT (std::abs (silence.getSample (ch, i)), 2.0e-7f) << i;
            EXPECT_TRUE (std::isnormal (silence.getSample (ch, i))) << i;
        }
}

// A single bad sample from upstream must not poison the filter states, which
// are never cleared.
TEST (LayerEQ, NonFiniteInputIsTreatedAsSilence)
{
    // Two EQs with identical gains. One receives NaN and ±infinity at three positions, the other
    // receives zeros there. Matching outputs within 1e-5 show that the bad samples are handled
    // exactly like zeros.
    LayerEQ hit (48000.0f), clean (48000.0f);
    hit.setGains (6.0f, -6.0f, 6.0f);
    clean.setGains (6.0f, -6.0f, 6.0f);

    auto a = sine (300.0f, 48000.0f, 2048, 0.5f);
    auto b = a;
    a.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    a.setSample (1, 200, std::numeric_limits<float>::infinity());
    a.setSample (0, 300, -std::numeric_limits<float>::infinity());
    b.setSample (0, 100, 0.0f);
    b.setSample (1, 200, 0.0f);
    b.setSample (0, 300, 0.0f);

    hit.process (a);
    clean.process (b);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2048; ++i)
        {
            ASSERT_TRUE (std::isfinite (a.getSample (ch, i))) << ch << " " << i;
            ASSERT_NEAR (a.getSample (ch, i), b.getSample (ch, i), 1.0e-5f) << ch << " " << i;
        }
}

// Extreme settings and levels at every supported rate: finite output, no
// allocation or lock, mono buffers and ranges past the end handled.
TEST (LayerEQ, FiniteAndRealTimeAtEveryRate)
{
    // A fixed seed keeps the noise the same on every run.
    juce::Random random (7);

    // Rates from 22.05 kHz to 192 kHz, each with both crossover parameters at 0 and then at 1.
    for (float rate : { 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
    {
        for (float crossover : { 0.0f, 1.0f })
        {
            LayerEQ f (rate);
            f.tree.set (0, LayerParam::EQLowCrossover, crossover);
            f.tree.set (0, LayerParam::EQHighCrossover, crossover);
            f.setGains (6.0f, -6.0f, 6.0f);

            juce::AudioBuffer<float> buffer (2, 4096);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 4096; ++i)
                    buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * (i < 2048 ? 1.0f : 1.0e30f));

            juce::AudioBuffer<float> mono (1, 64);
            mono.clear();

            // The check starts after setup, so only the three process calls below are counted.
            lyrntest::RealtimeCheck check;
            f.process (buffer);
            // A one-channel buffer must be handled without touching a second channel.
            f.eq.process (mono, 0, 64);
            // Start 4090 with 64 samples asks for samples past the end of the 4096-sample buffer.
            f.eq.process (buffer, 4090, 64);
            EXPECT_EQ (check.allocations(), 0u) << rate;
            EXPECT_EQ (check.locks(), 0u) << rate;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 4096; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << rate << " " << crossover << " " << i;

            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE (std::isfinite (mono.getSample (0, i))) << rate;
        }
    }
}

TEST (LayerEQ, NoiseSeedsDifferPerChannelAndInstance)
{
    lyrntest::LayerParameterTree tree;
    std::vector<std::unique_ptr<EQ>> units;
    std::set<std::uint32_t> seeds;

    for (int i = 0; i < 8; ++i)
    {
        // Eight EQs alternate between layer 0 and layer 1, each giving one seed per channel.
        units.push_back (std::make_unique<EQ> (tree.tree, 44100.0f, i % 2));
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto seed = units.back()->getNoiseSeed (ch);
            // 2147483648 is 2^31, so every seed must have its top bit set.
            EXPECT_GT (seed, 2147483648u);
            seeds.insert (seed);
        }
    }

    // Sixteen distinct entries in the set mean no two channels or instances share a seed.
    EXPECT_EQ (seeds.size(), 16u);
}
