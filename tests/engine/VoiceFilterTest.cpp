#include "engine/FilterStage.h"
#include "engine/OB_Filters.h"
#include "engine/TrwVCF.h"
#include "support/FilterParameterFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace
{
using lyrntest::FilterParameterProcessor;

/** A filter model wired to its own 64-sample buffers, as a voice wires it. */
struct Wired
{
    Wired (std::unique_ptr<FilterBase> f, float rate) : filter (std::move (f))
    {
        filter->setSampleRate (rate);
        filter->setBuffer (FilterBase::inputBuffer, in);
        filter->setBuffer (FilterBase::outputBuffer, out);
        filter->setBuffer (FilterBase::modulationBuffer, mod);
        filter->setBuffer (FilterBase::keyTrackFactor, &keyTrack);
    }

    void run (const float* input, float* output, int n, float modulation = 0.0f)
    {
        for (int start = 0; start < n; start += 64)
        {
            const int count = std::min (64, n - start);
            std::copy (input + start, input + start + count, in);
            std::fill (mod, mod + count, modulation);
            filter->process (count);
            std::copy (out, out + count, output + start);
        }
    }

    std::unique_ptr<FilterBase> filter;
    float in[64] {}, out[64] {}, mod[64] {};
    float keyTrack = 1.0f;
};

enum Model { filter1, filter2 };

Wired makeFilter (FilterParameterProcessor& p, Model model, float rate, float cutoff, float resonance, int mode)
{
    std::unique_ptr<FilterBase> f;
    if (model == filter1)
        f = std::make_unique<TrwVCF> (p.filterTree, rate);
    else
        f = std::make_unique<OB_Filters> (p.filterTree, rate);

    f->setCutoff (cutoff);
    f->setResonance (resonance);
    f->setMode (mode);
    return Wired (std::move (f), rate);
}

/** Gain in dB of a sine at hz: one second to settle, then at least half a second of whole cycles.
    Every output must be finite. */
double measureGainDb (Wired& w, int rate, int hz, float amplitude, float modulation = 0.0f)
{
    const int unit = rate / std::gcd (rate, hz);
    const int measured = unit * ((rate / 2 + unit - 1) / unit);
    const int total = rate + measured;
    const double omega = 2.0 * 3.141592653589793 * hz / rate;

    std::vector<float> x ((size_t) total), y ((size_t) total);
    for (int i = 0; i < total; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (omega * i);

    w.run (x.data(), y.data(), total, modulation);

    double inPower = 0.0, outPower = 0.0;
    for (int i = rate; i < total; ++i)
    {
        EXPECT_TRUE (std::isfinite (y[(size_t) i]));
        inPower += (double) x[(size_t) i] * x[(size_t) i];
        outPower += (double) y[(size_t) i] * y[(size_t) i];
    }

    return 10.0 * std::log10 (outPower / inPower);
}
} // namespace

// Expected: the exact small-signal steady-state response of each model's two-pass structure at
// the given rate (both passes per input sample solved as one linear system), to 0.05 dB. With
// resonance 0.01, filter 1 damps with q = 1.37 (-2.72 dB at its cutoff) and filter 2 with
// Q = 0.52 (-5.66 dB); at resonance 0.9 filter 2's Q grows from 6.93 at 1 kHz to 19.85 at
// 20 kHz, filter 1's stays 19.2 (25.7 dB).
TEST (VoiceFilters, MagnitudeResponsesPerModelAndRate)
{
    FilterParameterProcessor p;
    struct Case { Model model; float cutoff, resonance; int mode, rate, hz; double expectedDb; };
    const Case cases[] = {
        { filter1, 1000, 0.01f, 0, 44100, 1000, -2.730 },
        { filter1, 1000, 0.01f, 0, 44100, 250, -0.007 },
        { filter1, 1000, 0.01f, 0, 44100, 4000, -23.765 },
        { filter1, 1000, 0.01f, 1, 44100, 250, -24.097 },
        { filter1, 1000, 0.01f, 2, 44100, 1000, -2.729 },
        { filter1, 200, 0.01f, 0, 22050, 200, -2.721 },
        { filter1, 5000, 0.01f, 0, 22050, 5000, -4.226 },
        { filter1, 5000, 0.01f, 1, 96000, 1250, -24.169 },
        { filter1, 200, 0.01f, 2, 192000, 800, -12.005 },
        { filter1, 19000, 0.01f, 0, 192000, 19000, -2.931 },
        { filter1, 1000, 0.9f, 0, 44100, 1000, 25.670 },
        { filter1, 1000, 0.9f, 2, 48000, 1000, 25.672 },
        { filter1, 5000, 0.9f, 0, 96000, 5000, 25.623 },
        { filter2, 1000, 0.01f, 0, 44100, 1000, -5.657 },
        { filter2, 1000, 0.01f, 0, 44100, 4000, -24.811 },
        { filter2, 1000, 0.01f, 1, 44100, 250, -24.546 },
        { filter2, 1000, 0.01f, 2, 44100, 1000, -5.657 },
        { filter2, 200, 0.01f, 0, 22050, 200, -5.749 },
        { filter2, 5000, 0.01f, 0, 22050, 5000, -6.294 },
        { filter2, 5000, 0.01f, 1, 96000, 1250, -24.526 },
        { filter2, 200, 0.01f, 2, 192000, 800, -12.509 },
        { filter2, 20000, 0.01f, 0, 192000, 20000, -3.771 },
        { filter2, 1000, 0.9f, 0, 44100, 1000, 16.809 },
        { filter2, 20000, 0.9f, 0, 192000, 20000, 25.719 },
        { filter2, 20, 0.9f, 1, 96000, 20, 15.943 },
    };

    for (const auto& c : cases)
    {
        auto w = makeFilter (p, c.model, (float) c.rate, c.cutoff, c.resonance, c.mode);
        // small level: filter 1's band saturation stays out of the way
        EXPECT_NEAR (measureGainDb (w, c.rate, c.hz, 0.001f), c.expectedDb, 0.05)
            << "filter " << c.model + 1 << " cutoff " << c.cutoff << " res " << c.resonance << " mode " << c.mode
            << " at " << c.rate << " Hz, " << c.hz << " Hz";
    }
}

// The modulation spans +-8400 cents through the cents table; the key-track factor scales the
// cutoff before it. Filter 2 follows both per sample (expected as in the table above, with the
// modulated cutoff), filter 1 once per call from the first modulation value.
TEST (VoiceFilters, KeyTrackingAndModulationMoveTheCutoff)
{
    FilterParameterProcessor p;
    {
        auto w = makeFilter (p, filter1, 44100.0f, 1000.0f, 0.01f, 0);
        auto& vcf = static_cast<TrwVCF&> (*w.filter);
        w.keyTrack = 2.0f;
        struct Case { float modulation, effectiveCutoff; };
        for (auto c : { Case { 0.0f, 2000.0f }, Case { 1.0f, 19000.0f }, Case { -1.0f, 20.0f }, Case { 0.5f, 19000.0f },
                        Case { 1.0f / 14.0f, 2000.0f * 1.41421354f } })
        {
            std::fill (w.mod, w.mod + 64, c.modulation);
            w.filter->process (64);
            EXPECT_NEAR (vcf.getEffectiveCutoff(), c.effectiveCutoff, c.effectiveCutoff * 2.0e-4) << c.modulation;
        }

        // 2000 Hz by tracking alone responds as a 2000 Hz cutoff
        auto plain = makeFilter (p, filter1, 44100.0f, 2000.0f, 0.01f, 0);
        EXPECT_NEAR (measureGainDb (w, 44100, 2000, 0.001f), -2.763, 0.05);
        EXPECT_NEAR (measureGainDb (plain, 44100, 2000, 0.001f), -2.763, 0.05);
    }

    struct Case { float cutoff, keyTrack, modulation; int mode, rate, hz; double expectedDb; };
    const Case cases[] = {
        { 500.0f, 1.0f, 0.5f, 0, 44100, 5000, -4.962 },     // +4200 cents
        { 8000.0f, 1.0f, -0.5f, 0, 44100, 700, -4.726 },    // -4200 cents
        { 1000.0f, 2.0f, 0.0f, 0, 44100, 2000, -5.690 },    // tracking one octave up
        { 1000.0f, 0.5f, 0.5f, 1, 96000, 1000, -30.450 },   // both
    };
    for (const auto& c : cases)
    {
        auto w = makeFilter (p, filter2, (float) c.rate, c.cutoff, 0.01f, c.mode);
        w.keyTrack = c.keyTrack;
        EXPECT_NEAR (measureGainDb (w, c.rate, c.hz, 0.001f, c.modulation), c.expectedDb, 0.05) << c.cutoff << " " << c.modulation;
    }
}

// An envelope moving within a block reaches filter 2 at once and filter 1 in its next call.
TEST (VoiceFilters, ModulationWithinABlock)
{
    FilterParameterProcessor p;
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    float input[64];
    for (auto& x : input)
        x = noise (rng);

    for (Model model : { filter1, filter2 })
    {
        auto still = makeFilter (p, model, 48000.0f, 300.0f, 0.5f, 0);
        auto moved = makeFilter (p, model, 48000.0f, 300.0f, 0.5f, 0);
        std::copy (input, input + 64, still.in);
        std::copy (input, input + 64, moved.in);
        std::fill (moved.mod + 32, moved.mod + 64, 1.0f);
        still.filter->process (64);
        moved.filter->process (64);

        const bool firstHalfSame = std::equal (still.out, still.out + 32, moved.out);
        const bool secondHalfSame = std::equal (still.out + 32, still.out + 64, moved.out + 32);
        EXPECT_TRUE (firstHalfSame) << model;
        EXPECT_EQ (secondHalfSame, model == filter1) << model;
    }
}

TEST (VoiceFilters, Filter2CutoffGlidesAndModesSwitch)
{
    FilterParameterProcessor p;
    auto w = makeFilter (p, filter2, 44100.0f, 20.0f, 0.5f, 0);
    auto& ob = static_cast<OB_Filters&> (*w.filter);
    w.filter->process (64);
    w.filter->process (64);
    EXPECT_NEAR (ob.getSmoothedCutoff(), 0.0, 1.0e-12);

    // one-pole glide of 1 % per sample: half-way after 69 samples
    w.filter->setCutoff (20000.0f);
    w.filter->process (64);
    w.filter->process (4);
    EXPECT_LT (ob.getSmoothedCutoff(), 0.5);
    w.filter->process (1);
    EXPECT_GE (ob.getSmoothedCutoff(), 0.5);

    // band-pass after high-pass; low-pass again after that
    const int rate = 44100;
    auto reference = [&] (int mode) { auto r = makeFilter (p, filter2, (float) rate, 1000.0f, 0.3f, mode); return measureGainDb (r, rate, 3000, 0.1f); };
    auto switched = makeFilter (p, filter2, (float) rate, 1000.0f, 0.3f, 1);
    switched.filter->setMode (2);
    EXPECT_NEAR (measureGainDb (switched, rate, 3000, 0.1f), reference (2), 1.0e-6);
    switched.filter->setMode (0);
    EXPECT_NEAR (measureGainDb (switched, rate, 3000, 0.1f), reference (0), 1.0e-6);
}

TEST (VoiceFilters, Filter1ModesOutsideTheRangeWriteNothingAndMixGlides)
{
    FilterParameterProcessor p;
    auto w = makeFilter (p, filter1, 44100.0f, 1000.0f, 0.5f, 4);
    std::fill (w.in, w.in + 64, 0.25f);
    std::fill (w.out, w.out + 64, 7.0f);
    w.filter->process (64);
    EXPECT_TRUE (std::all_of (w.out, w.out + 64, [] (float y) { return y == 7.0f; }));

    // mode 3 is dry until setMix; setMix (0) glides to the low-pass alone over 64 samples
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    auto mixed = makeFilter (p, filter1, 44100.0f, 1000.0f, 0.5f, 3);
    auto lowPass = makeFilter (p, filter1, 44100.0f, 1000.0f, 0.5f, 0);
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < 64; ++i)
            mixed.in[i] = lowPass.in[i] = noise (rng);
        mixed.filter->process (64);
        lowPass.filter->process (64);
        if (block == 0)
        {
            EXPECT_TRUE (std::equal (mixed.in, mixed.in + 64, mixed.out));
            mixed.filter->setMix (0.0f);
        }
        if (block == 1)
        {
            EXPECT_FALSE (std::equal (mixed.out, mixed.out + 63, lowPass.out));
        }
        if (block == 2)
        {
            EXPECT_TRUE (std::equal (mixed.out, mixed.out + 64, lowPass.out));
        }
    }
}

// Each filter 1 keeps its own anti-denormal noise: two filters fed alike stay identical
// whatever other filters run in between.
TEST (VoiceFilters, Filter1NoiseIsPerFilter)
{
    FilterParameterProcessor p;
    auto a = makeFilter (p, filter1, 44100.0f, 800.0f, 0.9f, 2);
    auto b = makeFilter (p, filter1, 44100.0f, 800.0f, 0.9f, 2);
    auto other = makeFilter (p, filter1, 44100.0f, 800.0f, 0.9f, 2);

    for (int block = 0; block < 20; ++block)
    {
        a.filter->process (64); // silent input: the output is the noise's trace
        other.filter->process (64);
        b.filter->process (64);
        ASSERT_TRUE (std::equal (a.out, a.out + 64, b.out)) << block;
    }
    EXPECT_TRUE (std::any_of (a.out, a.out + 64, [] (float y) { return y != 0.0f; }));
}

// Every rate, cutoff, resonance (the parameter range and beyond), mode and a hard input with
// random modulation: nothing becomes NaN or Inf, and filter 1's saturation keeps full-scale
// input bounded (its band state used to run away at high cutoffs).
TEST (VoiceFilters, OutputStaysFiniteEverywhere)
{
    FilterParameterProcessor p;
    std::mt19937 rng (1);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);

    for (float rate : { 22050.0f, 44100.0f, 96000.0f, 192000.0f })
        for (Model model : { filter1, filter2 })
            for (int mode = 0; mode < 3; ++mode)
                for (float resonance : { -0.5f, 0.0f, 0.01f, 0.9f, 1.0f, 3.0f })
                    for (float cutoff : { -5.0f, 20.0f, 1000.0f, 19000.0f, 20000.0f, 1.0e9f })
                        for (float level : { 1.0f, 1.0e4f })
                        {
                            auto w = makeFilter (p, model, rate, cutoff, resonance, mode);
                            w.keyTrack = cutoff < 0.0f ? 300.0f : 1.0f;
                            float peak = 0.0f;
                            for (int block = 0; block < 300; ++block)
                            {
                                for (int i = 0; i < 64; ++i)
                                {
                                    w.in[i] = level * (((block * 64 + i) / 5) % 2 != 0 ? 1.0f : uniform (rng));
                                    w.mod[i] = block % 4 != 0 ? w.mod[i] : uniform (rng);
                                }
                                w.filter->process (64);
                                for (float y : w.out)
                                {
                                    ASSERT_TRUE (std::isfinite (y)) << model << " " << rate << " " << mode << " " << resonance << " " << cutoff;
                                    peak = std::max (peak, std::abs (y));
                                }
                            }
                            if (model == filter1)
                            {
                                EXPECT_LT (peak, 10.0f * level) << rate << " " << mode << " " << resonance << " " << cutoff;
                            }
                        }
}

namespace
{
struct WiredStage
{
    WiredStage (int layer, juce::AudioProcessorValueTreeState& tree) : stage (layer, tree)
    {
        stage.setSampleRate (44100.0f);
        stage.setBuffer (FilterBase::inputBuffer, in);
        stage.setBuffer (FilterBase::outputBuffer, out);
        stage.setBuffer (FilterBase::modulationBuffer, mod);
        stage.setBuffer (FilterBase::keyTrackFactor, &keyTrack);
    }

    /** A voice's render call: drain the queues, then filter. */
    void render()
    {
        stage.processQueuedParameters (64);
        stage.processSelected (64);
    }

    FilterStage stage;
    float in[64] {}, out[64] {}, mod[64] {};
    float keyTrack = 1.0f;
};
} // namespace

TEST (VoiceFilters, StageFollowsItsLayersParameters)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FilterParameterProcessor p;
    using namespace LayerParam;
    p.setLayer (1, FilterCutoff, 1000.0f);
    p.setLayer (1, FilterType, 1.0f);
    p.setLayer (1, FilterMode, 1.0f);

    // the present values count from construction, before any change is delivered
    WiredStage b (1, p.filterTree);
    WiredStage a (0, p.filterTree);
    EXPECT_EQ (b.stage.getSelected(), 1);
    EXPECT_EQ (a.stage.getSelected(), 0);
    std::fill (b.in, b.in + 64, 1.0f);
    for (int block = 0; block < 50; ++block)
        b.render();
    EXPECT_NEAR (b.out[63], 0.0f, 1.0e-3f) << "high-pass of DC";
    EXPECT_NEAR (b.stage.getFilter2().getSmoothedCutoff(), (1000.0 - 20.0) / 19980.0, 1.0e-5);

    // message-thread changes wait for the next render call, and the cutoff glides to its target
    p.setLayer (1, FilterCutoff, 5000.0f);
    EXPECT_NEAR (b.stage.getFilter2().getSmoothedCutoff(), (1000.0 - 20.0) / 19980.0, 1.0e-5);
    for (int block = 0; block < 50; ++block)
    {
        a.render();
        b.render();
    }
    EXPECT_NEAR (b.stage.getFilter2().getSmoothedCutoff(), (5000.0 - 20.0) / 19980.0, 1.0e-4);
    EXPECT_EQ (a.stage.getFilter1().getEffectiveCutoff(), 19000.0f) << "layer A keeps 20 kHz";

    // filter 1 got the same cutoff: its effective cutoff follows at once (tracking 1, no modulation)
    p.setLayer (1, FilterType, 0.0f);
    b.render();
    EXPECT_EQ (b.stage.getSelected(), 0);
    EXPECT_NEAR (b.stage.getFilter1().getEffectiveCutoff(), 5000.0f, 1.0f);

    // once the 5 ms crossing has ended, the idle model keeps its state and continues
    // from it when selected again
    for (int block = 0; block < 4; ++block)
        b.render();
    EXPECT_FALSE (b.stage.isSwitching());
    const double smoothed = b.stage.getFilter2().getSmoothedCutoff();
    p.setLayer (1, FilterCutoff, 20.0f);
    for (int block = 0; block < 10; ++block)
        b.render();
    EXPECT_EQ (b.stage.getFilter2().getSmoothedCutoff(), smoothed);
    p.setLayer (1, FilterType, 1.0f);
    b.render();
    EXPECT_LT (b.stage.getFilter2().getSmoothedCutoff(), smoothed);
    EXPECT_GT (b.stage.getFilter2().getSmoothedCutoff(), smoothed * 0.5);
}

// A change of model while a tone sounds crosses from one to the other over 5 ms:
// the largest step from one sample to the next stays within the tone's own,
// switched either way and back again halfway through a crossing.
TEST (VoiceFilters, StageSwitchesModelsWithoutAClick)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FilterParameterProcessor p;
    using namespace LayerParam;
    p.setLayer (0, FilterCutoff, 700.0f);
    p.setLayer (0, FilterResonance, 0.6f);
    WiredStage a (0, p.filterTree);
    double phase = 0.0;

    // The tone through the stage; returns its largest sample-to-sample step.
    const auto play = [&] (int blocks)
    {
        float largest = 0.0f, last = a.out[63];

        for (int block = 0; block < blocks; ++block)
        {
            for (auto& x : a.in)
                x = 0.5f * (float) std::sin (phase += 2.0 * 3.141592653589793 * 220.0 / 44100.0);

            a.render();

            for (auto y : a.out)
            {
                largest = std::max (largest, std::abs (y - last));
                last = y;
            }
        }

        return largest;
    };

    // Both models have run the tone before, as in a session where the type moved
    // already: each starts from where it stopped, its cutoff glide long ended.
    p.setLayer (0, FilterType, 1.0f);
    play (200);
    p.setLayer (0, FilterType, 0.0f);
    play (200);
    const float ownFirst = play (100);
    p.setLayer (0, FilterType, 1.0f);
    const float toSecond = play (20);
    play (200);
    const float ownSecond = play (100);
    p.setLayer (0, FilterType, 0.0f);
    float back = play (2);
    EXPECT_TRUE (a.stage.isSwitching());
    p.setLayer (0, FilterType, 1.0f); // turns round mid-crossing
    back = std::max (back, play (20));
    EXPECT_FALSE (a.stage.isSwitching());

    // The margin covers the incoming model's own onset from silence; a switch in one
    // sample steps by many times the tone's step.
    const float own = std::max (ownFirst, ownSecond);
    EXPECT_LE (toSecond, 1.25f * own) << ownFirst << " " << ownSecond;
    EXPECT_LE (back, 1.25f * own) << ownFirst << " " << ownSecond;
}

TEST (VoiceFilters, StagePassesTheSampleRateToBothModels)
{
    FilterParameterProcessor p;
    FilterStage stage (0, p.filterTree);
    stage.setSampleRate (96000.0f);
    EXPECT_EQ (stage.getUnitSampleRate(), 96000.0f);
    EXPECT_EQ (stage.getFilter1().getUnitSampleRate(), 96000.0f);
    EXPECT_EQ (stage.getFilter2().getUnitSampleRate(), 96000.0f);
}

TEST (VoiceFilters, Filter2PrewarpMatchesTan)
{
    double worst = 0.0;
    for (int i = 1; i <= 100000; ++i)
    {
        const double x = 0.49 * 3.141592653589793 * i / 100000.0;
        worst = std::max (worst, std::abs (OB_Filters::prewarpTan (x) / std::tan (x) - 1.0));
    }
    EXPECT_LT (worst, 1.0e-11);
}

// Filter 2 folds its two passes into one step while the cutoff holds and avoids the library
// tangent: sample by sample it stays within 1e-6 of the plain per-pass formula with std::tan,
// through glides, held and moving modulation, every mode and rate.
TEST (VoiceFilters, Filter2MatchesThePlainFormula)
{
    struct Plain
    {
        double target = 0.0, s = 0.0, z1 = 0.0, z2 = 0.0;
        float previous = 0.0f;

        float step (float x, float m, float keyTrack, float resonance, int mode, double rate)
        {
            s = (double) 0.01f * target + (double) 0.99f * s;
            const double sc = std::clamp (s, 0.0, 1.0);
            double c = std::clamp ((19980.0 * sc + 20.0) * keyTrack, 20.0, 20000.0);
            c = std::clamp (c * std::pow (2.0, (int) (std::min (1.0f, m) * 8400.0f) / 1200.0), 20.0, 20000.0);
            const double g = std::tan (3.141592653589793 * c / (2.0 * rate));
            const double k = 1.0 / (resonance * (0.7 * sc + 0.3) * 21.55 + 0.45) + g;
            const double h = 1.0 / (k * g + 1.0);
            const double xa = (double) ((x + previous) * 0.5f);
            previous = x;
            double hp = (xa - k * z1 - z2) * h, bp = g * hp + z1;
            z1 += 2.0 * g * hp;
            z2 += 2.0 * g * bp;
            hp = (x - k * z1 - z2) * h;
            bp = g * hp + z1;
            z1 += 2.0 * g * hp;
            const double lp = g * bp + z2;
            z2 += 2.0 * g * bp;
            return (float) (mode == 2 ? bp : mode == 1 ? hp : lp);
        }
    };

    FilterParameterProcessor p;
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (float rate : { 22050.0f, 48000.0f, 192000.0f })
        for (int mode = 0; mode < 3; ++mode)
        {
            auto w = makeFilter (p, filter2, rate, 300.0f, 0.85f, mode);
            w.keyTrack = 1.5f;
            Plain plain;
            plain.target = (300.0 - 20.0) / 19980.0;
            double worst = 0.0;

            for (int block = 0; block < 400; ++block)
            {
                if (block == 150) // a cutoff jump: the glide runs
                {
                    w.filter->setCutoff (12000.0f);
                    plain.target = (12000.0 - 20.0) / 19980.0;
                }
                for (int i = 0; i < 64; ++i)
                {
                    w.in[i] = noise (rng);
                    // held, then an envelope sweeping every sample, then steps
                    w.mod[i] = block < 100 ? 0.2f : block < 250 ? std::sin ((float) (block * 64 + i) * 0.001f) : (float) (block % 7) * 0.1f - 0.3f;
                }
                w.filter->process (64);
                for (int i = 0; i < 64; ++i)
                    worst = std::max (worst, (double) std::abs (w.out[i] - plain.step (w.in[i], w.mod[i], 1.5f, 0.85f, mode, rate)));
            }
            EXPECT_LT (worst, 1.0e-6) << rate << " mode " << mode;
        }
}
