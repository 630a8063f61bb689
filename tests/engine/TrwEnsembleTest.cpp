#include "core/EffectParameterIDs.h"
#include "engine/TrwEnsemble.h"
#include "support/EffectParameterFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
const float centresMs[8] = { 10.0f, 40.0f, 30.0f, 50.0f, 60.0f, 20.0f, 25.0f, 12.0f };

/** Runs the unit in place over both channels, in sub-blocks of 64. */
void run (TrwEnsemble& ensemble, std::vector<float>& left, std::vector<float>& right)
{
    const int total = (int) left.size();

    for (int start = 0; start < total; start += 64)
    {
        ensemble.setChannels (left.data() + start, right.data() + start, left.data() + start, right.data() + start);
        ensemble.process (std::min (64, total - start));
    }
}

/** The ensemble built after the parameters are set, so they hold from the start. */
std::unique_ptr<TrwEnsemble> makeEnsemble (lyrntest::EffectParameterProcessor& fixture, float rate,
                                           float mix, float detune, int voices)
{
    fixture.set ("EnsembleMix", mix);
    fixture.set ("EnsembleDetune", detune);
    fixture.set ("EnsembleVoices", (float) voices);
    auto ensemble = std::make_unique<TrwEnsemble> (fixture.tree, fixture.timeInfo, 44100.0f);
    ensemble->setSampleRate (rate);
    return ensemble;
}

double sumAround (const std::vector<float>& x, float rate, float ms, float halfWidthMs)
{
    const auto from = (size_t) ((ms - halfWidthMs) * 0.001f * rate);
    const auto to = (size_t) ((ms + halfWidthMs) * 0.001f * rate);
    double sum = 0.0;

    for (auto i = from; i <= to && i < x.size(); ++i)
        sum += x[i];

    return sum;
}
} // namespace

// Each heard line is one tap of the impulse response at its centre delay, with
// its pan weight; the rest are silent. At every rate the longest line (60 ms)
// lands at its own delay: the ring grows with the rate.
TEST (TrwEnsemble, PansTheHeardLinesAtTheirDelaysAtEveryRate)
{
    const float weights[4][8][2] = {
        { { 1, 0 }, { 0, 1 } },
        { { 1, 0 }, { 0.75f, 0.25f }, { 0.25f, 0.75f }, { 0, 1 } },
        { { 1, 0 }, { 0.833f, 0.167f }, { 0.667f, 0.333f }, { 0.333f, 0.667f }, { 0.167f, 0.833f }, { 0, 1 } },
        { { 1, 0 }, { 0.875f, 0.125f }, { 0.75f, 0.25f }, { 0.625f, 0.375f }, { 0.375f, 0.625f }, { 0.25f, 0.75f },
          { 0.125f, 0.875f }, { 0, 1 } },
    };

    struct Rate { float hz; std::uint32_t ring; };
    for (const auto& rate : { Rate { 44100.0f, 4096 }, Rate { 48000.0f, 4096 }, Rate { 88200.0f, 8192 },
                              Rate { 96000.0f, 8192 }, Rate { 192000.0f, 16384 } })
    {
        for (int voices = 0; voices < 4; ++voices)
        {
            SCOPED_TRACE (testing::Message() << rate.hz << " Hz, voices " << voices);
            lyrntest::EffectParameterProcessor fixture;
            auto ensemble = makeEnsemble (fixture, rate.hz, 1.0f, 0.0f, voices);
            EXPECT_EQ (ensemble->getLine (4).getRingSize(), rate.ring);

            std::vector<float> left ((size_t) (0.07f * rate.hz)), right (left.size());
            left[0] = right[0] = 1.0f; // the lines hear the sum, 2
            run (*ensemble, left, right);

            double heard = 0.0;

            for (int line = 0; line < 8; ++line)
            {
                // wet 0.5 x input 2 x weight
                EXPECT_NEAR (sumAround (left, rate.hz, centresMs[line], 0.3f), weights[voices][line][0], 2.0e-3) << line;
                EXPECT_NEAR (sumAround (right, rate.hz, centresMs[line], 0.3f), weights[voices][line][1], 2.0e-3) << line;
                heard += sumAround (left, rate.hz, centresMs[line], 0.3f) + sumAround (right, rate.hz, centresMs[line], 0.3f);
            }

            double total = 0.0;

            for (size_t i = 0; i < left.size(); ++i)
                total += std::abs (left[i]) + std::abs (right[i]);

            EXPECT_NEAR (total, heard, 1.0e-4); // nothing anywhere else (no wrapped line)
        }
    }
}

// Clicks 1/30 s apart through line 1 (40 ms, 0.4 Hz, right only): over one
// LFO cycle the delay swings +-(0.1 + 6 x detune) ms around 40 ms.
TEST (TrwEnsemble, DetuneSetsTheSwingOfTheDelay)
{
    constexpr float rate = 44100.0f;
    constexpr int spacing = 1470;

    for (const float detune : { 0.0f, 0.5f, 1.0f })
    {
        lyrntest::EffectParameterProcessor fixture;
        auto ensemble = makeEnsemble (fixture, rate, 1.0f, detune, 0);
        std::vector<float> left ((size_t) (2.6f * rate)), right (left.size());

        for (size_t i = 0; i + spacing < left.size(); i += spacing)
            left[i] = 1.0f;

        run (*ensemble, left, right);

        float shortest = 1.0e9f, longest = 0.0f;

        for (size_t click = 0; click + 2 * spacing < right.size() && click < (size_t) (2.5f * rate); click += spacing)
        {
            double weighted = 0.0, sum = 0.0;

            for (auto i = click + (size_t) (0.030f * rate); i < click + (size_t) (0.050f * rate); ++i)
            {
                weighted += (double) (i - click) * right[i];
                sum += right[i];
            }

            const auto delayMs = (float) (weighted / sum / rate * 1000.0);
            shortest = std::min (shortest, delayMs);
            longest = std::max (longest, delayMs);
        }

        const float swing = 0.1f + 6.0f * detune;
        EXPECT_NEAR (shortest, 40.0f - swing, 0.05f) << detune;
        EXPECT_NEAR (longest, 40.0f + swing, 0.05f) << detune;
    }
}

// A mono source comes out decorrelated: the left and right sides hear
// different lines.
TEST (TrwEnsemble, WidensAMonoSourceAndMixZeroIsDry)
{
    lyrntest::EffectParameterProcessor fixture;
    auto wide = makeEnsemble (fixture, 48000.0f, 1.0f, 0.5f, 3);
    juce::Random random (3);
    std::vector<float> left (48000), right (48000);

    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = random.nextFloat() - 0.5f;

    const auto dryLeft = left, dryRight = right;
    run (*wide, left, right);

    double lr = 0.0, ll = 0.0, rr = 0.0;

    for (size_t i = 4800; i < left.size(); ++i)
    {
        lr += left[i] * right[i];
        ll += left[i] * left[i];
        rr += right[i] * right[i];
    }

    EXPECT_LT (std::abs (lr) / std::sqrt (ll * rr), 0.5);
    EXPECT_GT (ll, 0.0);

    // Mix 0 is the input exactly, and the lock keeps it there.
    auto dry = makeEnsemble (fixture, 48000.0f, 0.0f, 1.0f, 3);
    fixture.setBlocked (makeEnsembleParameterIDs(), true);
    fixture.set ("EnsembleMix", 1.0f);
    EXPECT_EQ (fixture.get ("EnsembleMix"), 0.0f);
    left = dryLeft;
    right = dryRight;
    run (*dry, left, right);
    EXPECT_EQ (left, dryLeft);
    EXPECT_EQ (right, dryRight);
}
