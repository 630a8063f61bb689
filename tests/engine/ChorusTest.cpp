#include "engine/CDSPEnsemble.h"
#include "engine/ChorusFx.h"
#include "engine/ChorusIntReference.h"
#include "support/EffectParameterFixture.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793238;

/** Complex amplitude of the component at cyclesPerSample (a unit sine reads 1). */
std::complex<double> toneAt (const float* x, int n, double cyclesPerSample)
{
    std::complex<double> sum;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * std::polar (1.0, -2.0 * pi * cyclesPerSample * i);
    return sum * (2.0 / n);
}

/** Runs a unit over a stereo signal in calls of blockSize samples. */
void render (ChorusFx& chorus, juce::AudioBuffer<float>& buffer, int blockSize = 64)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        chorus.process (start, std::min (blockSize, buffer.getNumSamples() - start), buffer);
}

juce::AudioBuffer<float> sine (int channels, int numSamples, double cyclesPerSample)
{
    juce::AudioBuffer<float> b (channels, numSamples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, (float) std::sin (2.0 * pi * cyclesPerSample * i));

    return b;
}

struct EffectSettings
{
    explicit EffectSettings (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [id, value] : values)
            fixture.set (id, value);
    }

    lyrntest::EffectParameterProcessor fixture;
};

/** A chorus built after its parameters were set, then prepared. */
struct PreparedChorus : EffectSettings
{
    PreparedChorus (std::initializer_list<std::pair<const char*, float>> values, float rate, int blockSize = 64)
        : EffectSettings (values)
    {
        chorus.setSampleRate (rate);
        chorus.prepare (blockSize);
    }

    ChorusFx chorus { fixture.tree };
};
} // namespace

// An impulse on the left input only, with the taps held at the 9.5 ms base delay: the echo
// lands 838 frames later (at twice 44.1 kHz) and shows each mode's tap routing and cross path.
TEST (ChorusEngine, RoutesItsTapsByMode)
{
    struct Row { int mode; float left; float right; };
    const Row rows[] = {
        { 1, -0.105f, 0.5f }, // left: -0.21 x the cross-filtered left tap; right: the left tap
        { 2, -0.5f, 1.0f },   // left: minus the cross-filtered tap B; right: taps B and D
        { 3, 0.5f, 0.5f },    // left: tap B; right: tap D
        { 4, -0.5f, 1.0f },   // as 2, its smoothed delays starting at the base delay
        { 0, -0.5f, 1.0f },   // plays as mode 2
    };

    constexpr int units = 1024, echo = 838;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.mode);
        ChorusIntReference engine;
        engine.setSampleRate (44100.0f);
        engine.setMode (row.mode);
        engine.setDepth (0.0f);
        engine.setRate (0.0f);
        engine.setMix (100);
        engine.snapMix();

        std::vector<float> input (4 * units, 0.0f), output (4 * units, 0.0f);
        input[0] = 1.0f;
        engine.process (input.data(), output.data(), units);

        EXPECT_NEAR (output[2 * echo], row.left, 0.01f);
        EXPECT_NEAR (output[2 * echo + 1], row.right, 0.01f);

        for (int f = 100; f < echo; ++f) // after the dry path's damping tail, nothing until the echo
            ASSERT_LT (std::abs (output[2 * f]) + std::abs (output[2 * f + 1]), 1.0e-3f) << "frame " << f;
    }
}

// The mix glides over 0.1 s of base-rate samples, lands exactly on its gains, and once back
// at 0 the engine is disengaged and passes its input through unchanged.
TEST (ChorusEngine, MixGlidesForATenthOfASecondAndLandsExactly)
{
    for (float rate : { 44100.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);
        ChorusIntReference engine;
        engine.setSampleRate (rate);
        engine.setMode (2);
        engine.setDepth (1.0f);
        engine.setRate (1.0f);
        const int length = (int) (rate * 0.1f);
        ASSERT_EQ (engine.getRampLength(), length);

        juce::Random random (1);
        std::vector<float> input (4 * (size_t) length), output (input.size());
        for (auto& x : input)
            x = random.nextFloat() - 0.5f;

        engine.setMix (100);
        engine.process (input.data(), output.data(), length - 1);
        EXPECT_NE (engine.getDryGain(), 0.5f);
        engine.process (input.data(), output.data(), 1);
        EXPECT_EQ (engine.getDryGain(), 0.5f);
        EXPECT_EQ (engine.getWetGain(), 0.5f);
        EXPECT_EQ (engine.getLowpassAmount(), 1.0f);
        EXPECT_EQ (engine.isEngaged(), 1);

        engine.setMix (0);
        EXPECT_EQ (engine.process (input.data(), output.data(), length), 0);
        EXPECT_EQ (engine.getDryGain(), 1.0f);
        EXPECT_EQ (engine.getWetGain(), 0.0f);

        std::fill (input.begin(), input.end(), 0.0f); // let the cross filters ring out
        engine.process (input.data(), output.data(), length);
        engine.process (input.data(), output.data(), length);

        for (auto& x : input)
            x = random.nextFloat() - 0.5f;

        engine.process (input.data(), output.data(), length);
        EXPECT_EQ (output, input);
    }
}

// Parameters set before the unit exists are in force from the start, and the delay swing
// stays in milliseconds at every rate: ChorusDepth 0 swings +-0.2 ms, 1 +-2.0 ms around 9.5 ms;
// taps A/B turn once per 1 / ChorusRate seconds, taps C/D 1.21 times as often.
TEST (ChorusFx, TakesItsSettingsAtStartAndSwingsInMillisecondsAtEveryRate)
{
    struct Row { float rate; float depth; float swingMs; };
    const Row rows[] = { { 44100.0f, 0.0f, 0.2f }, { 44100.0f, 1.0f, 2.0f }, { 48000.0f, 0.5f, 1.1f }, { 96000.0f, 1.0f, 2.0f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.rate << " Hz, depth " << row.depth);
        PreparedChorus unit ({ { "ChorusDepth", row.depth }, { "ChorusRate", 2.0f }, { "ChorusMode", 3.0f }, { "ChorusMix", 1.0f } },
                             row.rate);
        const auto& engine = unit.chorus.getEngine();
        EXPECT_EQ (engine.getMode(), 3);
        EXPECT_EQ (engine.getMixTarget(), 100);
        EXPECT_EQ (engine.getRampUnitsLeft(), 0);
        EXPECT_EQ (engine.getDryGain(), 0.5f);

        const double framesPerMs = 2.0 * row.rate / 1000.0;
        auto ms = [&] (std::uint32_t delay) { return delay / 65536.0 / framesPerMs; };
        double lowest[2] = { 1.0e9, 1.0e9 }, highest[2] = { 0.0, 0.0 };
        std::vector<double> turns[2];

        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        const int calls = (int) (2.6 * row.rate / 64);

        for (int call = 0; call < calls; ++call)
        {
            const std::int32_t before[2] = { engine.getStep (0), engine.getStep (2) };
            unit.chorus.process (0, 64, buffer);

            for (int pair = 0; pair < 2; ++pair)
            {
                const auto d = ms (engine.getDelay (2 * pair));
                lowest[pair] = std::min (lowest[pair], d);
                highest[pair] = std::max (highest[pair], d);

                if (before[pair] > 0 && engine.getStep (2 * pair) < 0)
                    turns[pair].push_back ((call + 1) * 64 / (double) row.rate);
            }
        }

        for (int pair = 0; pair < 2; ++pair)
        {
            EXPECT_NEAR (highest[pair], 9.5 + row.swingMs, 0.03 + 0.01 * row.swingMs) << "pair " << pair;
            EXPECT_NEAR (lowest[pair], 9.5 - row.swingMs, 0.03 + 0.01 * row.swingMs) << "pair " << pair;
            ASSERT_GE (turns[pair].size(), 2u);
            const double period = (turns[pair].back() - turns[pair].front()) / (double) (turns[pair].size() - 1);
            // 16.16 steps and a turn checked every 64-sample call: within 2 %.
            EXPECT_NEAR (period, pair == 0 ? 0.5 : 0.5 / 1.21, 0.01) << "pair " << pair;
        }
    }
}

// Every mode on a sine: finite, of sensible level on both sides, and audibly modulated (the
// delayed taps beat against the dry signal, so the short-term level moves).
TEST (ChorusFx, EveryModeChorusesASine)
{
    constexpr float rate = 48000.0f;
    constexpr int n = 48000, window = 1200;

    for (int mode = 1; mode <= 4; ++mode)
    {
        SCOPED_TRACE (mode);
        PreparedChorus unit ({ { "ChorusMode", (float) mode }, { "ChorusMix", 1.0f }, { "ChorusRate", 1.0f } }, rate);
        auto buffer = sine (2, n, 440.0 / rate);
        render (unit.chorus, buffer);

        for (int c = 0; c < 2; ++c)
        {
            SCOPED_TRACE (c);
            float lowest = 1.0e9f, highest = 0.0f;
            double sum = 0.0;

            for (int start = window * 4; start + window <= n; start += window) // after 0.1 s
            {
                const float level = buffer.getRMSLevel (c, start, window);
                ASSERT_TRUE (std::isfinite (level));
                lowest = std::min (lowest, level);
                highest = std::max (highest, level);
                sum += level;
            }

            const double mean = sum / (n / window - 4);
            EXPECT_GT (mean, 0.3 / juce::MathConstants<double>::sqrt2);
            EXPECT_LT (mean, 3.0 / juce::MathConstants<double>::sqrt2);
            EXPECT_GT ((highest - lowest) / mean, 0.1) << "no audible modulation";
        }
    }
}

// The 2x round trip (polyphase IIR half-band filters, maximum quality) delays by 3.14 samples
// at the base rate (71 us at 44.1 kHz) and is otherwise transparent at mix 0.
TEST (ChorusFx, OversamplingRoundTripIsTransparentWithItsStatedLatency)
{
    constexpr float rate = 44100.0f;
    PreparedChorus unit ({}, rate);
    const float latency = unit.chorus.getLatencyInSamples();
    EXPECT_NEAR (latency, 3.14f, 0.01f);

    constexpr int n = 44100, measured = 441 * 40; // 200 Hz: whole cycles
    auto buffer = sine (2, n, 200.0 / rate);
    const auto input = sine (2, n, 200.0 / rate);
    render (unit.chorus, buffer);

    for (int c = 0; c < 2; ++c)
    {
        const auto in = toneAt (input.getReadPointer (c, n - measured), measured, 200.0 / rate);
        const auto out = toneAt (buffer.getReadPointer (c, n - measured), measured, 200.0 / rate);
        const double delay = std::remainder (std::arg (in) - std::arg (out), 2.0 * pi) / (2.0 * pi * 200.0 / rate);
        EXPECT_NEAR (delay, latency, 0.02);
        EXPECT_NEAR (std::abs (out) / std::abs (in), 1.0, 1.0e-4);
    }
}

// Alias rejection of the chorus's oversampler: the upsampler's image of a 16 kHz tone (at
// 28.1 kHz, where the engine would process it) and the fold-back of a 30 kHz component made
// at the doubled rate (to 14.1 kHz) are both far below audibility (designed -90 and -75 dB).
TEST (ChorusFx, OversamplerRejectsImagesAndAliases)
{
    constexpr int n = 4096;
    constexpr float rate = 44100.0f;
    PreparedChorus unit ({}, rate, n);
    auto& os = *unit.chorus.getOversampler();
    constexpr int toneBin = 1486, highBin = 2786; // whole cycles in n (base) and 2n (doubled) samples

    double imageDb = 0.0, aliasDb = 0.0;
    juce::AudioBuffer<float> buffer (2, n);
    long long t2 = 0;

    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, (float) std::sin (2.0 * pi * toneBin * i / n));

        juce::dsp::AudioBlock<float> base (buffer);
        auto up = os.processSamplesUp (base);
        const auto tone = std::abs (toneAt (up.getChannelPointer (0), 2 * n, toneBin / (2.0 * n)));
        const auto image = std::abs (toneAt (up.getChannelPointer (0), 2 * n, (n - toneBin) / (2.0 * n)));
        imageDb = 20.0 * std::log10 (image / tone);

        for (size_t c = 0; c < 2; ++c)
            for (int i = 0; i < 2 * n; ++i)
                up.setSample ((int) c, i, (float) std::sin (2.0 * pi * highBin * (double) (t2 + i) / (2.0 * n)));

        t2 += 2 * n;
        os.processSamplesDown (base);
        aliasDb = 20.0 * std::log10 (std::abs (toneAt (buffer.getReadPointer (0), n, (n - highBin) / (double) n)));
    }

    EXPECT_LT (imageDb, -85.0);
    EXPECT_LT (aliasDb, -70.0);
}

// A one-channel buffer feeds both engine inputs and carries the engine's right output.
TEST (ChorusFx, OneChannelCarriesTheRightOutput)
{
    const std::initializer_list<std::pair<const char*, float>> settings = { { "ChorusMix", 1.0f }, { "ChorusMode", 1.0f } };
    PreparedChorus stereo (settings, 48000.0f), mono (settings, 48000.0f);
    auto both = sine (2, 4800, 0.01);
    auto one = sine (1, 4800, 0.01);
    render (stereo.chorus, both);
    render (mono.chorus, one);

    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (one.getSample (0, i), both.getSample (1, i)) << i;
}

// Calls longer than announced are split inside the prepared buffers, with the same result,
// and processing neither allocates nor locks.
TEST (ChorusFx, LongerCallsThanPreparedAreSplitWithoutAllocating)
{
    const std::initializer_list<std::pair<const char*, float>> settings = { { "ChorusMix", 0.7f }, { "ChorusMode", 4.0f } };
    PreparedChorus small (settings, 44100.0f, 16), large (settings, 44100.0f, 1000);
    EXPECT_EQ (small.chorus.getPreparedBlockSize(), 64);

    auto a = sine (2, 1000, 0.013);
    auto b = sine (2, 1000, 0.013);
    {
        lyrntest::RealtimeCheck check;
        small.chorus.process (0, 1000, a);
        EXPECT_EQ (check.allocations(), 0u);
        EXPECT_EQ (check.locks(), 0u);
    }
    large.chorus.process (0, 1000, b);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " " << i;
}

// The chorus and the second ensemble give the same samples however a host slices its blocks,
// at every rate: the chorus turns its sweep on a running count, not per call.
TEST (ChorusAndEnsemble2, SameOutputWhateverTheCallSize)
{
    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        const int n = (int) rate * 3 / 2;
        juce::AudioBuffer<float> phrase (2, n);

        for (int i = 0; i < n; ++i) // three overlapping notes with a soft attack
        {
            const double t = i / (double) rate;
            double x = 0.0;
            for (int note = 0; note < 3; ++note)
                if (t > 0.4 * note)
                    x += 0.3 * std::min (1.0, (t - 0.4 * note) * 20.0) * std::sin (2.0 * pi * 220.0 * std::pow (1.26, note) * t);
            phrase.setSample (0, i, (float) x);
            phrase.setSample (1, i, (float) (0.8 * x));
        }

        auto renderChorus = [&] (int callSize)
        {
            PreparedChorus unit ({ { "ChorusMix", 0.6f }, { "ChorusMode", 4.0f }, { "ChorusRate", 2.5f }, { "ChorusDepth", 0.8f } }, rate);
            auto b = phrase;
            render (unit.chorus, b, callSize);
            return b;
        };

        auto renderEnsemble = [&] (int callSize)
        {
            CDSPEnsemble e;
            e.setParameter (4, 0.7f);
            e.setParameter (6, 0.5f);
            e.setParameter (0, 1.0f);
            e.setSampleRate (rate);
            auto b = phrase;
            for (int start = 0; start < n; start += callSize)
            {
                float* ch[] = { b.getWritePointer (0, start), b.getWritePointer (1, start) };
                e.process (ch, ch, std::min (callSize, n - start));
            }
            return b;
        };

        const auto chorusReference = renderChorus (64);
        const auto ensembleReference = renderEnsemble (64);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (std::isfinite (chorusReference.getSample (c, i)) && std::isfinite (ensembleReference.getSample (c, i)));

        for (int callSize : { 1, 100, 512, 4096 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, calls of " << callSize);
            const auto chorus = renderChorus (callSize);
            const auto ensemble = renderEnsemble (callSize);

            float chorusError = 0.0f;

            for (int c = 0; c < 2; ++c)
            {
                for (int i = 0; i < n; ++i)
                    chorusError = std::max (chorusError, std::abs (chorus.getSample (c, i) - chorusReference.getSample (c, i)));

                ASSERT_EQ (0, std::memcmp (ensemble.getReadPointer (c), ensembleReference.getReadPointer (c), sizeof (float) * (size_t) n));
            }

            // The oversampler snaps its filter states below 1e-8 to zero at the end of each call.
            EXPECT_LT (chorusError, 1.0e-6f);
        }
    }
}
