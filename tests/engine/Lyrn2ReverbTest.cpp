/*
 * Tests the reverb unit and its delay network. Parameters are written through the fixture and then
 * applied with settle, which runs the unit's queued-parameter handling. Audio is fed in host
 * blocks through views onto one buffer. The tests cover presets and their decaying tails, impulse
 * arrival times, damping corners, splitting an over-long block, reset and a dry mix, and how
 * presets treat repeats, bad indexes and blocked parameters. A last test checks that the
 * vectorised network matches the line-by-line loop bit for bit.
 */
#include "core/EffectParameterIDs.h"
#include "engine/Lyrn2Reverb.h"
#include "engine/ReverbNetwork.h"
#include "support/EffectParameterFixture.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

namespace
{
void settle (corvane::AudioProcessorBase& unit)
{
    // Eight calls with a count of 0. Every test calls this after setting fixture values and before
    // relying on them.
    for (int i = 0; i < 8; ++i)
        unit.processQueuedParameters (0);
}

/** Processes the buffer in host blocks of the given size. */
void run (Lyrn2Reverb& reverb, juce::AudioBuffer<float>& buffer, int blockSize)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last piece takes whatever is left. For example, 1000 samples in blocks of 64 run as
        // 15 full blocks and one of 40.
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // The view points into the buffer's own channel data at the given offset, so the reverb
        // writes its result straight into the buffer.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        reverb.process (view, n);
    }
}

int firstNonZero (const juce::AudioBuffer<float>& buffer, int channel)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample (channel, i) != 0.0f)
            return i;

    // Returns -1 when every sample of the channel is zero.
    return -1;
}

double energy (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    double sum = 0.0;

    // Sums over all channels, for samples in the half-open range [from, to).
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            sum += (double) buffer.getSample (c, i) * buffer.getSample (c, i);

    return sum;
}

struct ReverbRig
{
    explicit ReverbRig (float rate = 44100.0f, int blockSize = 512)
    {
        fixture.set ("ReverbMix", 1.0f);
        settle (reverb);
        reverb.prepare (rate, blockSize); // the mixer starts at the present mix
    }

    lyrntest::EffectParameterProcessor fixture;
    // Declared after fixture, so the tree exists when the reverb is built from it.
    Lyrn2Reverb reverb { fixture.tree, 44100.0f };
};
} // namespace

TEST (Lyrn2Reverb, PresetsSetTheirParametersAndTheirTailsDecay)
{
    const char* ids[] = { "ReverbPredelay", "ReverbSize", "ReverbDecay", "ReverbModFrequency", "ReverbModDepth", "ReverbDamping" };
    // The row index is the preset number; the columns follow the ids above.
    const float table[5][6] = {
        { 0.08f, 0.0f, 0.43f, 1.92f, 0.35f, 0.28f },
        { 0.0f, 0.2f, 0.36f, 0.71f, 0.28f, -0.28f },
        { 0.08f, 0.61f, 0.45f, 1.41f, 0.25f, -0.48f },
        { 0.1f, 0.7f, 0.59f, 1.08f, 0.28f, 0.21f },
        { 0.02f, 0.35f, 0.98f, 2.44f, 0.15f, -0.21f },
    };

    ReverbRig rig;

    // Preset 0 comes last because applying it straight after construction is ignored, as the
    // last-but-one test shows.
    for (const int preset : { 1, 2, 3, 4, 0 })
    {
        SCOPED_TRACE (preset);
        rig.reverb.applyPreset (preset);
        settle (rig.reverb);

        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR (rig.fixture.get (ids[k]), table[preset][k], 1.0e-6f) << ids[k];

        EXPECT_EQ (rig.fixture.get ("ReverbMix"), 1.0f); // a preset leaves the mix alone

        // Clears the previous preset's tail before the new impulse.
        rig.reverb.reset();
        juce::AudioBuffer<float> out (2, 44100 * 5);
        out.clear();
        out.setSample (0, 0, 1.0f);
        out.setSample (1, 0, 1.0f);
        run (rig.reverb, out, 512);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (c, i))) << i;

        // The three windows are the first, second and fifth seconds of the response.
        const double early = energy (out, 0, 44100), later = energy (out, 44100, 88200), late = energy (out, 4 * 44100, 5 * 44100);
        EXPECT_GT (early, 1.0e-3);
        EXPECT_LT (later, early);
        // By the fifth second the tail must have fallen below half of the second second's energy.
        EXPECT_LT (late, 0.5 * later);
    }
}

// Decay 0 and no modulation: each side hears its line 0 alone, 0.007 x (1 + 9 x
// size) s after the predelay, the left 0.5 ms early and the right 0.5 ms late.
TEST (Lyrn2Reverb, ImpulseArrivesAfterPredelayAndLineZero)
{
    struct Row { float rate, predelay, size; };
    const Row rows[] = { { 44100.0f, 0.0f, 0.0f }, { 48000.0f, 0.25f, 1.0f }, { 44100.0f, 1.0f, 0.5f }, { 96000.0f, 0.5f, 0.2f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.rate << " Hz, predelay " << row.predelay << ", size " << row.size);
        ReverbRig rig (row.rate);
        rig.fixture.set ("ReverbDecay", 0.0f);
        rig.fixture.set ("ReverbModDepth", 0.0f);
        rig.fixture.set ("ReverbPredelay", row.predelay);
        rig.fixture.set ("ReverbSize", row.size);
        settle (rig.reverb);

        juce::AudioBuffer<float> out (2, (int) (row.rate * (row.predelay + 0.1f)));
        out.clear();
        out.setSample (0, 0, 1.0f);
        out.setSample (1, 0, 1.0f);
        run (rig.reverb, out, 512);

        const float line0 = 0.007f * (1.0f + 9.0f * row.size);
        EXPECT_NEAR (firstNonZero (out, 0), (row.predelay + line0 - 0.0005f) * row.rate, 1.5);
        EXPECT_NEAR (firstNonZero (out, 1), (row.predelay + line0 + 0.0005f) * row.rate, 1.5);
    }
}

TEST (Lyrn2Reverb, DampingSetsTheCornersOfLineZero)
{
    struct Row { float damping, highPass, lowPass; };

    // Damping 0 leaves both corners at 20 Hz and 20 kHz. Positive damping raises the high-pass
    // corner and negative damping lowers the low-pass corner, up to 2000 Hz and down to 20 Hz at
    // the ends.
    for (const auto& row : { Row { 0.0f, 20.0f, 20000.0f }, Row { -1.0f, 20.0f, 20.0f }, Row { 1.0f, 2000.0f, 20000.0f },
                             Row { 0.5f, 515.0f, 20000.0f }, Row { -0.5f, 20.0f, 5015.0f } })
    {
        ReverbRig rig;
        rig.fixture.set ("ReverbDamping", row.damping);
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        rig.reverb.process (block, 64);
        settle (rig.reverb);
        // The corners are read after a block processed once the new damping has settled.
        rig.reverb.process (block, 64);

        for (int side = 0; side < 2; ++side)
        {
            EXPECT_FLOAT_EQ (rig.reverb.getNetwork (side).getHighPassCorner(), row.highPass) << row.damping;
            EXPECT_FLOAT_EQ (rig.reverb.getNetwork (side).getLowPassCorner(), row.lowPass) << row.damping;
        }
    }
}

// The host may send more than it announced: the reverb then works in pieces of
// its prepared size, with the same result and without allocating.
TEST (Lyrn2Reverb, LongerBlockThanAnnouncedIsProcessedInPieces)
{
    // Both rigs are prepared for 64-sample blocks. One gets 1000 samples in a single call, the
    // other gets the same samples in 64-sample host blocks.
    ReverbRig whole (48000.0f, 64), pieces (48000.0f, 64);

    for (auto* rig : { &whole, &pieces })
    {
        rig->fixture.set ("ReverbMix", 0.4f);
        rig->fixture.set ("ReverbPredelay", 0.0f);
        settle (rig->reverb);
    }

    juce::Random random (11);
    juce::AudioBuffer<float> input (2, 1000);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            input.setSample (c, i, random.nextFloat() - 0.5f);

    juce::AudioBuffer<float> a (input), b (input);
    {
        lyrntest::RealtimeCheck check;
        whole.reverb.process (a, 1000);
        EXPECT_EQ (check.allocations(), 0u);
        EXPECT_EQ (check.locks(), 0u);
    }
    run (pieces.reverb, b, 64);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " " << i;

    EXPECT_GT (std::abs (a.getSample (0, 999) - input.getSample (0, 999)), 0.0f); // processed, not skipped
}

TEST (Lyrn2Reverb, ResetEmptiesTheTailAndMixZeroIsDry)
{
    ReverbRig rig;
    rig.fixture.set ("ReverbPredelay", 0.0f);
    settle (rig.reverb);
    juce::AudioBuffer<float> block (2, 512);

    // Runs once with an immediate reset and once with a pending one. In each round a second silent
    // block confirms the tail is still ringing before the reset.
    for (const bool pending : { false, true })
    {
        block.clear();
        block.setSample (0, 0, 1.0f);
        run (rig.reverb, block, 512);
        block.clear();
        run (rig.reverb, block, 512);
        ASSERT_GT (block.getMagnitude (0, 512), 0.0f); // still ringing

        if (pending)
            rig.reverb.setResetPending(); // what a patch load with no key down asks for
        else
            rig.reverb.reset();           // what a transport stop does

        block.clear();
        run (rig.reverb, block, 512);
        // After either kind of reset the very next block must be all zeros on channel 0.
        EXPECT_EQ (block.getMagnitude (0, 512), 0.0f) << pending;
    }

    ReverbRig dry;
    dry.fixture.set ("ReverbMix", 0.0f);
    settle (dry.reverb);
    // Preparing again after the mix reaches 0 makes the mixer start fully dry, so the output must
    // equal the input bit for bit.
    dry.reverb.prepare (44100.0, 512);
    juce::Random random (5);
    juce::AudioBuffer<float> input (2, 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            input.setSample (c, i, random.nextFloat() - 0.5f);

    block.makeCopyOf (input);
    dry.reverb.process (block, 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (block.getSample (c, i), input.getSample (c, i));
}

TEST (Lyrn2Reverb, PresetIgnoresRepeatsBadIndexesAndLockedParameters)
{
    lyrntest::EffectParameterProcessor fixture;
    Lyrn2Reverb reverb (fixture.tree, 44100.0f);

    // Counts every value change reported for ReverbSize.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    } counter;

    fixture.parameter ("ReverbSize").addListener (&counter);

    reverb.applyPreset (0); // counts as applied after construction
    // Indexes -1 and 5 fall outside the five presets and change nothing.
    reverb.applyPreset (-1);
    reverb.applyPreset (5);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_FLOAT_EQ (fixture.get ("ReverbSize"), 0.2f);

    reverb.applyPreset (2);
    // Applying the preset already applied makes no change, so only one change is reported.
    reverb.applyPreset (2);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_FLOAT_EQ (fixture.get ("ReverbSize"), 0.61f);

    // With every reverb parameter blocked, preset 3 leaves the values of preset 2 in place.
    fixture.setBlocked (makeReverbParameterIDs(), true);
    reverb.applyPreset (3);
    EXPECT_FLOAT_EQ (fixture.get ("ReverbSize"), 0.61f);
    EXPECT_FLOAT_EQ (fixture.get ("ReverbDecay"), 0.45f);

    fixture.parameter ("ReverbSize").removeListener (&counter);
}

// The vectorised network must match the one-line-at-a-time loop to the bit, including
// the delay clamps at both ends, wrap-around of the lines, denormal taps and a silent input.
TEST (ReverbNetwork, LinesTogetherMatchOneAfterTheOther)
{
    constexpr int n = 6000;
    std::vector<float> input (n), gain (n), modulation (n);
    juce::Random random (7);

    for (int i = 0; i < n; ++i)
    {
        // The first half is full-scale noise. After that only 1e-39, a subnormal float, appears
        // every 97 samples, with zeros in between.
        input[i] = i < 3000 ? random.nextFloat() * 2.0f - 1.0f : (i % 97 == 0 ? 1.0e-39f : 0.0f);
        gain[i] = 0.3f + 0.05f * (float) std::sin (i * 0.01);
        // past both clamps: delays pushed below zero and beyond the longest line
        modulation[i] = (float) std::sin (i * 0.003) * (i < 1500 ? 0.001f : 0.3f);
    }

    // Three settings for the size, damping and offset arguments, including both ends of the
    // damping range.
    for (const auto& [size, damping, offset] : { std::tuple { 0.8f, 0.3f, 0.0005f }, { 0.0f, -1.0f, 0.0f }, { 1.0f, 1.0f, -0.02f } })
    {
        ReverbNetwork together, apart;
        // The lines are prepared at 4000, which keeps them short so 6000 samples wrap the write
        // index several times.
        together.prepare (4000.0f); // short lines: the write index wraps several times
        apart.prepare (4000.0f);
        // Switches this network to the one-line-at-a-time loop.
        apart.setLinesTogether (false);

        auto a = input, b = input;

        // 61-sample chunks give 98 full chunks and a last one of 22, so chunk edges never line up
        // with the lines' wrap points in a regular way.
        for (int start = 0; start < n; start += 61)
        {
            const int count = std::min (61, n - start);
            together.process (a.data() + start, count, gain.data() + start, modulation.data() + start, size, damping, offset);
            apart.process (b.data() + start, count, gain.data() + start, modulation.data() + start, size, damping, offset);
        }

        // memcmp compares bit patterns, which is stricter than ==: +0 against -0 would fail, and
        // so would any differing NaN.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (0, std::memcmp (&a[(size_t) i], &b[(size_t) i], sizeof (float))) << "sample " << i << ": " << a[(size_t) i] << " vs " << b[(size_t) i];
    }
}
