#include "core/Lyrn2AudioProcessor.h"
#include "engine/CentsToRatioTable.h"
#include "engine/CpuFeatures.h"
#include "engine/TrwSampleOsc.h"
#include "support/LayerRig.h"

#include "tools/SampleFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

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

    // The voice's pitch lies between whole cents, to within 2e-4 cent.
    const auto* centre = CentsToRatioTable::centre();

    for (const double cents : { 2.9999998, 3.0, 0.5, -0.5, -1.25, -1199.5, 3697.3, -3697.3, 9598.9, -9600.0 })
        EXPECT_NEAR (1200.0 * std::log2 (CentsToRatioTable::interpolate (centre, (float) cents)), (double) (float) cents, 2.0e-4) << cents;

    EXPECT_EQ (CentsToRatioTable::interpolate (centre, 1.0e9f), centre[CentsToRatioTable::highest]);
    EXPECT_EQ (CentsToRatioTable::interpolate (centre, std::nanf ("")), centre[CentsToRatioTable::lowest]);
}

// The voice's block of pitches looked up four at a time gives, to the bit, what one lookup
// at a time gives: whole and fractional cents, both ends and past them, infinities, NaN,
// negative zero, and a length that leaves a tail.
TEST (CentsTable, ManyAtOnceMatchesOneAtATime)
{
    const auto* centre = CentsToRatioTable::centre();
    std::vector<float> cents { 0.0f, -0.0f, 0.5f, -0.5f, 2.9999998f, -1199.9f, 9599.0f, 9598.99f, 9599.5f, -9600.0f,
                               -9600.5f, -9599.99f, 1.0e9f, -1.0e9f, std::nanf (""), INFINITY, -INFINITY, 1.0e-40f };
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> wide (-9700.0f, 9700.0f);

    while (cents.size() < 63)
        cents.push_back (wide (rng));

    // The baseline's four at a time, and eight at a time where the processor runs AVX2.
    for (const bool eightWide : { false, true })
    {
        SCOPED_TRACE (eightWide ? "eight" : "four");
        std::vector<float> many (cents.size());
        CentsToRatioTable::interpolateMany (centre, cents.data(), many.data(), (int) cents.size(), eightWide);

        for (size_t i = 0; i < cents.size(); ++i)
        {
            const float one = CentsToRatioTable::interpolate (centre, cents[i]);
            EXPECT_EQ (std::memcmp (&one, &many[i], sizeof one), 0) << cents[i] << " gives " << many[i] << ", not " << one;
        }
    }

    if (! CpuFeatures::avx2())
        std::printf ("no AVX2 here: the eight-at-a-time lookups are not tested\n");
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

constexpr std::int64_t one = TrwSampleOsc::oneFrame;
} // namespace

TEST (SampleOsc, IncrementFollowsPitchAndRates)
{
    // Frames per output sample, truncated to 32 fraction bits.
    struct Case { double fileRate; float hostRate; float ratio; double frames; };
    const Case cases[] { { 44100.0, 48000.0f, 1.0f, 0.91875 },
                         { 48000.0, 48000.0f, 2.0f, 2.0 },
                         { 48000.0, 48000.0f, 1.0f, 1.0 },
                         { 48000.0, 48000.0f, centsToRatioTable[200], (double) centsToRatioTable[200] },
                         { 44100.0, 192000.0f, centsToRatioTable[-1], 44100.0 / 192000.0 * (double) centsToRatioTable[-1] } };

    for (const auto& c : cases)
    {
        SampleFile file;
        file.sampleRate = c.fileRate;
        OscRig rig (file, c.hostRate);
        std::fill (std::begin (rig.ratios), std::end (rig.ratios), c.ratio);
        rig.render (64);
        const auto expected = static_cast<std::int64_t> (c.frames * (double) TrwSampleOsc::oneFrame);
        EXPECT_NEAR ((double) rig.osc.getIncrement(), (double) expected, 1.0) << c.fileRate << " " << c.ratio;
        EXPECT_EQ (rig.osc.getReadPosition(), 64 * rig.osc.getIncrement());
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

    rig.osc.setReadPosition (398 * one + one / 2);
    rig.render (4);

    EXPECT_NEAR (rig.left[0], ramp (398.5), 1.0e-6f);
    EXPECT_NEAR (rig.left[1], 0.5f * ramp (399) + 0.5f * ramp (100), 1.0e-6f); // last frame leans to the loop start
    EXPECT_NEAR (rig.left[2], ramp (100.5), 1.0e-6f);                          // jumped back, fraction kept
    EXPECT_NEAR (rig.left[3], ramp (101.5), 1.0e-6f);
    EXPECT_EQ (rig.osc.getReadPosition(), 102 * one + one / 2);
    EXPECT_FALSE (rig.osc.hasEnded());
}

TEST (SampleOsc, OneShotEndsInSilenceAndNeverWraps)
{
    SampleFile file;
    file.length = 500;
    OscRig rig (file);

    rig.osc.setReadPosition (499 * one + one / 2);
    rig.render (2);
    EXPECT_NEAR (rig.left[0], 0.5f * ramp (499), 1.0e-6f); // toward frame 0, which is 0
    EXPECT_EQ (rig.left[1], 0.0f);
    EXPECT_TRUE (rig.osc.hasEnded());

    // Held for hours: the position stays past the end and reads stay silent.
    const std::int64_t far = std::int64_t (1) << 60;
    rig.osc.setReadPosition (far);
    rig.render (64);
    EXPECT_EQ (rig.osc.getReadPosition(), far);
    EXPECT_EQ (rig.left[63], 0.0f);

    // Reads before the start are silent too.
    rig.osc.prepare (48000.0f);
    rig.osc.setReadPosition (-3 * one);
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

    rig.osc.setReadPosition (1000 * one);
    rig.render (1);
    EXPECT_TRUE (rig.osc.isStereo());
    EXPECT_NEAR (rig.right[0], ramp (1000), 1.0e-6f);

    {
        const juce::SpinLock::ScopedLockType loaderHoldsIt (rig.sound.getLock());
        rig.left[0] = rig.right[0] = 1.0f;
        rig.render (8);
        EXPECT_EQ (rig.left[0], 0.0f);
        EXPECT_EQ (rig.right[7], 0.0f);
        EXPECT_EQ (rig.osc.getReadPosition(), 1001 * one);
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

namespace
{
/** Hz of a steady tone: a least-squares line through its rising zero crossings,
    each placed between its two samples. */
double toneFrequency (const std::vector<float>& x, size_t from, size_t to, double rate)
{
    std::vector<double> crossings;

    for (size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            crossings.push_back (static_cast<double> (i - 1) + x[i - 1] / (x[i - 1] - x[i]));

    const auto n = static_cast<double> (crossings.size());
    double meanK = (n - 1.0) / 2.0, meanT = 0.0;

    for (auto t : crossings)
        meanT += t / n;

    double num = 0.0, den = 0.0;

    for (size_t k = 0; k < crossings.size(); ++k)
    {
        num += (static_cast<double> (k) - meanK) * (crossings[k] - meanT);
        den += (static_cast<double> (k) - meanK) * (static_cast<double> (k) - meanK);
    }

    return n > 2.0 ? rate * den / num : 0.0;
}

double centsBetween (double f, double reference) { return 1200.0 * std::log2 (f / reference); }
} // namespace

// A 441 Hz sine played at its root through a layer voice, measured on the
// rendered output: within 0.01 cent of the exact pitch at every host rate, for
// files at 44.1 and 48 kHz, and for small detunes (8 fraction bits in the read
// step made these flat by up to 24 cents and lost detunes of a few cents).
TEST (SampleOsc, PlaysInTuneAtEveryRateFileRateAndDetune)
{
    struct Case { double hostRate, fileRate; float detune; };
    const Case cases[] { { 44100.0, 44100.0, 0.0f }, { 48000.0, 44100.0, 0.0f }, { 96000.0, 44100.0, 0.0f },
                         { 192000.0, 44100.0, 0.0f }, { 22050.0, 44100.0, 0.0f },
                         { 44100.0, 48000.0, 0.0f }, { 48000.0, 48000.0, 0.0f }, { 192000.0, 48000.0, 0.0f },
                         { 44100.0, 44100.0, -1.0f }, { 44100.0, 44100.0, 3.0f }, { 44100.0, 44100.0, 5.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.hostRate << " Hz host, " << c.fileRate << " Hz file, detune " << c.detune);
        SampleFile sine;
        sine.sampleRate = c.fileRate;
        sine.length = (int) (2.0 * c.fileRate);
        sine.value = [&] (int, int frame) { return (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * frame / c.fileRate)); };

        lyrntest::LayerRig rig (c.hostRate);
        rig.loadEverywhere (sine.make());
        rig.set (LayerParam::Detune, c.detune);
        rig.render (64 * 8); // the detune glide settles
        rig.noteOn (60);
        rig.render ((int) (1.5 * c.hostRate));

        const double f = toneFrequency (rig.left, (size_t) (0.2 * c.hostRate), rig.left.size(), c.hostRate);
        EXPECT_NEAR (centsBetween (f, 441.0 * std::pow (2.0, c.detune / 1200.0)), 0.0, 0.01) << f << " Hz";
    }
}
