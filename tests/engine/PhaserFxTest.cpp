/*
 * Tests the kvl::LFO's synchronised period table and sine rendering, then PhaserFx built on a test
 * parameter tree. The helpers drain queued parameter changes, read the sweep's present centre
 * frequency back from a channel's first coefficient, and count how often a steady 1 kHz tone falls
 * into a notch. Using these, the tests check the phaser's starting sync state, its notch rate when
 * free and synchronised, its depth limits, its dry output at mix 0, and the lock that holds its
 * parameters.
 */
#include "core/EffectParameterIDs.h"
#include "engine/KvlLFO.h"
#include "engine/PhaserFx.h"
#include "support/EffectParameterFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;

/** Delivers queued changes and runs every glide to its end. */
void settle (corvane::AudioProcessorBase& unit)
{
    // Eight calls, enough for the queued changes and their glides to finish.
    for (int i = 0; i < 8; ++i)
        unit.processQueuedParameters (0);
}

/** The centre frequency the channel's coefficients were last set for. */
float centreOf (const PhaserFx& phaser, float rate)
{
    const float a = phaser.getChannel (0).getCoefficient (1); // (1 - w/2) / (1 + w/2)
    // Solving the commented formula for w gives w = 2(1 − a) / (1 + a). Multiplying by the sample
    // rate turns that into hertz.
    return 2.0f * (1.0f - a) / (1.0f + a) * rate;
}

/** Times per second that a 1 kHz sine through the phaser (mix 1) falls into a
    notch, over four seconds. */
double notchPassesPerSecond (PhaserFx& phaser, float rate)
{
    // The cast applies to rate before the multiplication: 44100 × 4 = 176400 samples. The last
    // block can run past that by up to 63 samples.
    const int total = (int) rate * 4;
    juce::AudioBuffer<float> block (2, 64);
    int passes = 0;
    bool inNotch = false;

    for (int start = 0; start < total; start += 64)
    {
        for (int i = 0; i < 64; ++i)
        {
            const auto x = (float) std::sin (2.0 * pi * 1000.0 * (start + i) / rate);
            block.setSample (0, i, x);
            block.setSample (1, i, x);
        }

        phaser.process (0, 64, block);
        // Channel 0's peak over the block. Wet and dry sum to about 2 in phase and drop toward 0
        // in a notch.
        const float peak = block.getMagnitude (0, 0, 64); // 2 in phase, 0 in a notch

        if (! inNotch && peak < 0.3f)
            ++passes;

        // Hysteresis: a notch is entered below 0.3 and left only at 1.0, so a peak hovering near
        // 0.3 counts as one pass.
        inNotch = inNotch ? peak < 1.0f : peak < 0.3f;
    }

    return passes / 4.0;
}
} // namespace

TEST (KvlLFO, SyncedPeriodFollowsDivisionAndTempo)
{
    kvl::LFO lfo (44100.0f);
    // At 44.1 kHz and 120 BPM a beat is 44100 × 60 / 120 = 22050 samples.
    EXPECT_EQ (lfo.getBeatSamples(), 22050); // 120 BPM
    EXPECT_EQ (lfo.getPeriodSamples(), 22050u); // one beat before any division is chosen

    struct Row { float tempo; unsigned index; std::uint32_t period; };
    // With 22050-sample beats: "16/4" is 16 beats, 352800. "1/8T" is a third of a beat, 7350.
    // "1/32" is 22050 / 8 = 2756.25, truncated to 2756. At 60 BPM "3/8" is 1.5 × 44100 = 66150.
    const Row rows[] = {
        { 120.0f, 8, 44100 },    // "2/4"
        { 120.0f, 0, 352800 },   // "16/4"
        { 120.0f, 13, 7350 },    // "1/8T", fractional: float product truncated
        { 120.0f, 15, 2756 },    // "1/32"
        { 60.0f, 9, 66150 },     // "3/8" at 60 BPM
        { 60.0f, 16, 66150 },    // out of the table: period kept
    };

    for (const auto& row : rows)
    {
        lfo.setTempo (row.tempo);
        lfo.setSyncIndex (row.index);
        EXPECT_EQ (lfo.getPeriodSamples(), row.period) << row.index;
        // Index 16 is stored even though it leaves the period unchanged.
        EXPECT_EQ (lfo.getSyncIndex(), row.index);
    }

    lfo.setSync (true);
    lfo.setTempo (120.0f);
    lfo.setSyncIndex (8);
    // "2/4" at 120 BPM is one second, so the effective rate is 1 Hz.
    EXPECT_FLOAT_EQ (lfo.getEffectiveRate(), 1.0f);
}

TEST (KvlLFO, RendersOneSineCyclePerPeriodFromPhaseZero)
{
    kvl::LFO lfo (48000.0f);
    const float hz = 2.0f;
    std::vector<float> out (24000);
    // The rate is read through this pointer while rendering.
    lfo.setRateSource (&hz);
    lfo.setOutput (out.data());

    for (int i = 0; i < 24000; i += 64) // calls continue each other's phase
    {
        // The output pointer moves by 64 each call while the phase carries over, so the pieces
        // form one continuous sine.
        lfo.setOutput (out.data() + i);
        lfo.render (64);
    }

    for (int i = 0; i < 24000; i += 1000)
        EXPECT_NEAR (out[(size_t) i], std::sin (2.0 * pi * hz * i / 48000.0), 2.0e-4) << i;

    lfo.setSampleRate (96000.0f); // restarts at phase 0 with the new beat length
    EXPECT_EQ (lfo.getPhase(), 0u);
    // Beat length at 96 kHz and 120 BPM: 96000 / 2 = 48000.
    EXPECT_EQ (lfo.getBeatSamples(), 48000);
}

TEST (PhaserFx, StartsFromThePresentRateAndSyncBeforeAnyCallback)
{
    lyrntest::EffectParameterProcessor fixture; // PhaserRate 0.5, sync on
    // The constructor reads the present PhaserRate and PhaserSync from the tree, so the LFOs are
    // set before any processing.
    PhaserFx phaser (fixture.tree, fixture.timeInfo, 44100.0f);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto& lfo = phaser.getChannel (channel).getLFO();
        EXPECT_TRUE (lfo.isSynchronised());
        EXPECT_EQ (lfo.getSyncIndex(), 8u); // "2/4"
        // "2/4" at 120 BPM and 44.1 kHz is two 22050-sample beats.
        EXPECT_EQ (lfo.getPeriodSamples(), 44100u);
    }

    phaser.setTempo (60.0f);
    // Halving the tempo doubles the period to 88200 on the other channel as well.
    EXPECT_EQ (phaser.getChannel (1).getLFO().getPeriodSamples(), 88200u);

    struct Row { float value; float hz; unsigned index; };
    // One PhaserRate value sets both the free rate in hertz and the sync index, for example 1.0
    // gives 5 Hz and index 15.
    for (const auto& row : { Row { 1.0f, 5.0f, 15 }, Row { 0.0f, 0.1f, 0 }, Row { 0.7f, 3.53f, 10 } })
    {
        fixture.set ("PhaserRate", row.value);
        settle (phaser);
        EXPECT_FLOAT_EQ (phaser.getRateHz(), row.hz);
        EXPECT_EQ (phaser.getChannel (0).getLFO().getSyncIndex(), row.index);
    }
}

TEST (PhaserFx, NotchesMoveAtTheFreeOrSynchronisedRate)
{
    lyrntest::EffectParameterProcessor fixture;
    fixture.set ("PhaserDepth", 1.0f);
    fixture.set ("PhaserMix", 1.0f);
    PhaserFx phaser (fixture.tree, fixture.timeInfo, 44100.0f);
    settle (phaser);

    // Synchronised: "2/4" at 120 BPM is 1 Hz, at 60 BPM 0.5 Hz.
    const double oneHertz = notchPassesPerSecond (phaser, 44100.0f);
    phaser.setTempo (60.0f);
    const double halfHertz = notchPassesPerSecond (phaser, 44100.0f);

    // Free: PhaserRate 0.5 is 2.55 Hz.
    fixture.set ("PhaserSync", 0.0f);
    settle (phaser);
    const double free = notchPassesPerSecond (phaser, 44100.0f);

    // At least two notch passes per second means the counter really detects notches.
    EXPECT_GE (oneHertz, 2.0);
    EXPECT_NEAR (halfHertz / oneHertz, 0.5, 0.1);
    // PhaserRate 0.5 runs free at 2.55 Hz, so the free count is about 2.55 times the 1 Hz
    // synchronised count.
    EXPECT_NEAR (free / oneHertz, 2.55, 0.2);
}

TEST (PhaserFx, DepthSweepsTheCentreWithinItsLimitsAndMixZeroIsDry)
{
    lyrntest::EffectParameterProcessor fixture;
    fixture.set ("PhaserSync", 0.0f);
    fixture.set ("PhaserRate", 1.0f); // 5 Hz
    fixture.set ("PhaserCentreFreq", 300.0f);
    fixture.set ("PhaserRes", 0.99f);
    fixture.set ("PhaserMode", 1.0f);
    PhaserFx phaser (fixture.tree, fixture.timeInfo, 44100.0f);
    settle (phaser);

    juce::Random random (7);
    juce::AudioBuffer<float> block (2, 64), input (2, 64);
    // One second of random stereo input at 44.1 kHz. The centre is sampled once per block, after
    // process.
    const auto runSecond = [&] (float& lowest, float& highest)
    {
        lowest = 1.0e9f;
        highest = 0.0f;

        for (int b = 0; b < 44100 / 64; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    input.setSample (c, i, random.nextFloat() - 0.5f);

            block.makeCopyOf (input, true);
            phaser.process (0, 64, block);
            lowest = std::min (lowest, centreOf (phaser, 44100.0f));
            highest = std::max (highest, centreOf (phaser, 44100.0f));

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (block.getSample (c, i), input.getSample (c, i)); // mix 0, resonance 0.99
        }
    };

    float lowest, highest;
    runSecond (lowest, highest);
    EXPECT_NEAR (lowest, 300.0f, 0.5f); // depth 0: the centre itself, unswept

    fixture.set ("PhaserDepth", 1.0f);
    settle (phaser);
    runSecond (lowest, highest);
    // Full depth sweeps four octaves each way: the low end, 300 / 16 = 18.75 Hz, is raised to 40
    // Hz, and the high end is 300 × 16 = 4800 Hz.
    EXPECT_NEAR (lowest, 40.0f, 0.5f);          // 300 / 16 raised to 40 Hz
    EXPECT_NEAR (highest, 4800.0f, 4800 * 0.02f); // 300 x 16
}

TEST (PhaserFx, SyncSwitchIsReadFromTheUnitAndTheLockHoldsIt)
{
    lyrntest::EffectParameterProcessor fixture;
    PhaserFx phaser (fixture.tree, fixture.timeInfo, 44100.0f);
    EXPECT_TRUE (phaser.isSynchronised());

    // isSynchronised reads the tree, so this change is seen without processing.
    fixture.set ("PhaserSync", 0.0f); // seen before any processing
    EXPECT_FALSE (phaser.isSynchronised());

    // While the phaser's parameters are blocked, changes to sync and mix are held back: sync stays
    // off and mix stays 0 after settling.
    fixture.setBlocked (makePhaserParameterIDs(), true);
    fixture.set ("PhaserSync", 1.0f);
    fixture.set ("PhaserMix", 1.0f);
    settle (phaser);
    EXPECT_FALSE (phaser.isSynchronised());
    EXPECT_FALSE (phaser.getChannel (0).getLFO().isSynchronised());
    EXPECT_EQ (fixture.get ("PhaserMix"), 0.0f);

    fixture.setBlocked (makePhaserParameterIDs(), false);
    // After unblocking, the switch must be set again, and it then reaches both channels.
    fixture.set ("PhaserSync", 1.0f);
    settle (phaser);
    EXPECT_TRUE (phaser.getChannel (1).getLFO().isSynchronised());
}
