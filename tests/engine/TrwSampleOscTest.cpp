#include "core/Lyrn2AudioProcessor.h"
#include "engine/CentsToRatioTable.h"
#include "engine/TrwSampleOsc.h"

#include "tools/SampleFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using lyrn::SampleFile;

TEST (CentsTable, RatiosThroughTheCentre)
{
    struct Case { float cents; float ratio; };
    const Case cases[] { { 0.0f, 1.0f }, { 1200.0f, 2.0f }, { -1200.0f, 0.5f }, { 700.0f, 1.4983071f },
                         { 9599.0f, 255.85219f }, { -9600.0f, 1.0f / 256.0f },
                         { 1199.9f, 1.9988451f }, { -0.9f, 1.0f } }; // lookups truncate toward zero

    for (const auto& c : cases)
        EXPECT_NEAR (centsToRatioTable.atCents (c.cents), c.ratio, c.ratio * 1.0e-6f) << c.cents;

    EXPECT_EQ (centsToRatioTable[0], 1.0f);
    EXPECT_EQ (CentsToRatioTable::centre(), CentsToRatioTable::centre()); // built once
}

namespace
{
/** One oscillator on the instrument's parameter tree, fed by one sound. */
struct OscRig
{
    explicit OscRig (const SampleFile& file, float hostRate = 48000.0f)
    {
        const auto image = file.make();
        sound.loadSample (&image);
        osc.setOutputs (left, right);
        osc.setPitchRatios (ratios);
        osc.setWowSource (&wow);
        osc.prepare (hostRate);
        osc.setSound (&sound);
        std::fill (std::begin (ratios), std::end (ratios), 1.0f);
    }

    void render (int n) { osc.render (n); }

    Lyrn2AudioProcessor processor;
    Lyrn2Sound sound { 0, 60 };
    TrwSampleOsc osc { 0, processor.getValueTreeState(), 44100.0f };
    float left[64] {}, right[64] {}, ratios[64] {};
    float wow = 1.0f;
};

float ramp (double frame) { return static_cast<float> (frame / 65536.0); }
} // namespace

TEST (SampleOsc, IncrementFollowsPitchAndRates)
{
    struct Case { double fileRate; float hostRate; float ratio; int increment; };
    const Case cases[] { { 44100.0, 48000.0f, 1.0f, 235 },   // 0.91875 x 256
                         { 48000.0, 48000.0f, 2.0f, 512 },
                         { 48000.0, 48000.0f, 1.0f, 256 },
                         { 48000.0, 48000.0f, centsToRatioTable[200], 287 } };

    for (const auto& c : cases)
    {
        SampleFile file;
        file.sampleRate = c.fileRate;
        OscRig rig (file, c.hostRate);
        std::fill (std::begin (rig.ratios), std::end (rig.ratios), c.ratio);
        rig.render (64);
        EXPECT_EQ (rig.osc.getIncrement(), c.increment) << c.fileRate << " " << c.ratio;
        EXPECT_EQ (rig.osc.getReadPosition(), 64 * c.increment);
        EXPECT_EQ (rig.osc.getSpeedFactor(), 1.0f); // no wow, no flutter
    }
}

TEST (SampleOsc, LoopCrossingKeepsTheFraction)
{
    SampleFile file;
    file.length = 500;
    file.loopType = 1;
    file.loopStart = 100;
    file.loopEnd = 400;
    OscRig rig (file);

    rig.osc.setReadPosition (398 * 256 + 128);
    rig.render (4);

    EXPECT_NEAR (rig.left[0], ramp (398.5), 1.0e-6f);
    EXPECT_NEAR (rig.left[1], 0.5f * ramp (399) + 0.5f * ramp (100), 1.0e-6f); // last frame leans to the loop start
    EXPECT_NEAR (rig.left[2], ramp (100.5), 1.0e-6f);                          // jumped back, fraction kept
    EXPECT_NEAR (rig.left[3], ramp (101.5), 1.0e-6f);
    EXPECT_EQ (rig.osc.getReadPosition(), 102 * 256 + 128);
    EXPECT_FALSE (rig.osc.hasEnded());
}

TEST (SampleOsc, OneShotEndsInSilenceAndNeverWraps)
{
    SampleFile file;
    file.length = 500;
    OscRig rig (file);

    rig.osc.setReadPosition (499 * 256 + 128);
    rig.render (2);
    EXPECT_NEAR (rig.left[0], 0.5f * ramp (499), 1.0e-6f); // toward frame 0, which is 0
    EXPECT_EQ (rig.left[1], 0.0f);
    EXPECT_TRUE (rig.osc.hasEnded());

    // Held for hours: the position only grows and reads stay silent.
    const std::int64_t far = std::int64_t (1) << 40;
    rig.osc.setReadPosition (far);
    rig.render (64);
    EXPECT_EQ (rig.osc.getReadPosition(), far + 64 * 256);

    // Reads before the start are silent too.
    rig.osc.prepare (48000.0f);
    rig.osc.setReadPosition (-3 * 256);
    rig.render (4);
    EXPECT_EQ (rig.left[0], 0.0f);
    EXPECT_EQ (rig.left[2], 0.0f);
    EXPECT_NEAR (rig.left[3], 0.0f, 1.0e-9f); // frame 0
    EXPECT_FALSE (rig.osc.hasEnded());

    for (float v : rig.left)
        EXPECT_TRUE (std::isfinite (v));
}

TEST (SampleOsc, BusySoundRendersSilenceAndSwapsAtTheNextCall)
{
    SampleFile file;
    file.numChannels = 2;
    file.length = 2000;
    OscRig rig (file);

    rig.osc.setReadPosition (1000 * 256);
    rig.render (1);
    EXPECT_TRUE (rig.osc.isStereo());
    EXPECT_NEAR (rig.right[0], ramp (1000), 1.0e-6f);

    {
        const juce::SpinLock::ScopedLockType loaderHoldsIt (rig.sound.getLock());
        rig.left[0] = rig.right[0] = 1.0f;
        rig.render (8);
        EXPECT_EQ (rig.left[0], 0.0f);
        EXPECT_EQ (rig.right[7], 0.0f);
        EXPECT_EQ (rig.osc.getReadPosition(), 1001 * 256);
    }

    SampleFile replacement = file;
    replacement.value = [] (int channel, int) { return channel == 0 ? 0.5f : -0.5f; };
    const auto image = replacement.make();
    rig.sound.loadSample (&image);

    rig.render (1);
    EXPECT_NEAR (rig.left[0], 0.5f, 1.0e-6f); // same position, new sample
    EXPECT_NEAR (rig.right[0], -0.5f, 1.0e-6f);
    EXPECT_FALSE (rig.sound.hasNewSample());
}
