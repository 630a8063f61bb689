/*
 * Tests the per-layer LFO, which reads its shape, rate, sync, smoothing and fade-in from one
 * layer's row of a parameter tree and renders control values into its own output buffer. Settings
 * written to the tree, and tempo changes made through setTempo, are applied while a block renders,
 * so most tests render at least one block before they read the period, shape or output. The
 * LayerLfo fixture binds one LFO to a test tree and wraps the common steps. The tests cover the
 * free and synchronised period rules, tempo validation, fade-in timing, shape choice, layer
 * binding, real-time behaviour, phase reset, independence from the destination, and running
 * instances on parallel threads.
 */
#include "core/Lyrn2AudioProcessor.h"
#include "engine/Pellar_LFO.h"
#include "support/LayerParameterTree.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using corvane::tav::dsp::LfoOsc;

namespace
{
// Owns a test tree and one LFO bound to one layer row of it.
struct LayerLfo
{
    // Defaults to 48 kHz and layer 0. The first block is rendered here so that every test starts
    // from the applied tempo.
    explicit LayerLfo (float rate = 48000.0f, int layer = 0) : lfo (layer, tree.tree)
    {
        lfo.setSampleRate (rate);
        lfo.renderBlock (64);   // the first block applies the tempo
    }

    // Writes to the row of the layer this LFO was built for, so a fixture for layer 1 never
    // touches layer 0's settings.
    void set (int index, float value) { tree.set (lfo.getLayer(), index, value); }

    // Queued changes of a gliding parameter are complete within three blocks.
    void settle()
    {
        // Renders four blocks of 64, one more than the three that a gliding change needs.
        for (int i = 0; i < 4; ++i)
            lfo.renderBlock (64);
    }

    // Renders n samples in blocks of at most 64; the last value.
    float renderSamples (int n)
    {
        // n must be at least 1. For n = 130 the blocks are 64, 64 and 2, so last ends at 2 and
        // buffer[1] is returned.
        int last = 0;
        for (; n > 0; n -= 64)
        {
            last = std::min (n, 64);
            lfo.renderBlock (last);
        }
        return lfo.getOutputBuffer()[last - 1];
    }

    // The period in seconds times the unit sample rate gives samples, for example 8 s at 48 kHz is
    // 384000.
    float periodInSamples() const { return lfo.getOscillator().getPeriod() * lfo.getUnitSampleRate(); }

    // Declared before lfo, so the tree is constructed before lfo's initializer takes tree.tree.
    lyrntest::LayerParameterTree tree;
    Pellar_LFO lfo;
};
} // namespace

TEST (PellarLfo, RateRuleFreeAndSynchronised)
{
    // samples is the expected period. Free running it is rate divided by value in hertz, for
    // example 48000 / 0.125 = 384000. Synchronised it is a number of beats, with a beat truncated
    // to whole samples: at 97 BPM and 44.1 kHz, 60 / 97 × 44100 ≈ 27278.35 becomes 27278.
    struct Case { bool sync; float tempo; float rate; float value; double samples; };
    const Case cases[] = {
        { false, 120.0f, 48000.0f, 0.125f, 8.0 * 48000 },
        { false, 120.0f, 48000.0f, 10.0f,  0.1 * 48000 },
        { false,  97.0f, 44100.0f, 2.5f,   0.4 * 44100 },
        { true,  120.0f, 48000.0f, 0.125f, 384000 },       // 16 beats
        { true,  120.0f, 48000.0f, 10.0f,  3000 },         // 1/8 beat, reached only at the top
        { true,  120.0f, 48000.0f, 9.99f,  6000 },         // 1/4 beat
        { true,  120.0f, 48000.0f, 0.78f,  384000 },       // index 0
        { true,  120.0f, 48000.0f, 0.8f,   288000 },       // index 1: 12 beats
        { true,  120.0f, 48000.0f, 5.0f,   72000 },        // index 7: 3 beats
        { true,  120.0f, 48000.0f, 7.5f,   18000 },        // index 11: 3/4 beat
        { true,   97.0f, 44100.0f, 0.125f, 16 * 27278 },   // whole beats in integers
        { true,   97.0f, 44100.0f, 8.7f,   9092 },         // 1/3 beat, truncated
        { true,   97.0f, 44100.0f, 6.1f,   40917 },        // 1.5 beats
        { true,  140.0f, 192000.0f, 4.0f,  5 * 82285 },    // index 5: 5 beats
    };

    for (const auto& c : cases)
    {
        LayerLfo f (c.rate);
        f.set (LayerParam::LFOSync, c.sync ? 1.0f : 0.0f);
        f.lfo.setTempo (c.tempo);
        // One block applies the tempo before the rate is set. setRate retimes the LFO directly,
        // with no parameter glide.
        f.lfo.renderBlock (64);
        f.lfo.setRate (c.value);
        // The tolerance is relative (one part in a million), because the periods span 3000 to
        // 384000 samples.
        EXPECT_NEAR (f.periodInSamples(), c.samples, c.samples * 1.0e-6)
            << (c.sync ? "sync " : "free ") << c.tempo << " BPM " << c.rate << " Hz rate " << c.value;
        EXPECT_EQ (f.lfo.isSynchronised(), c.sync);
    }
}

TEST (PellarLfo, RateParameterAndSyncSwitchEachRetimeTheLfo)
{
    LayerLfo f;
    f.set (LayerParam::LFORate, 10.0f);
    f.settle();
    // With 10 Hz free running at 48 kHz, the period is 48000 / 10 = 4800 samples.
    EXPECT_NEAR (f.periodInSamples(), 4800.0, 0.01);

    // The switch alone, in both directions.
    f.set (LayerParam::LFOSync, 1.0f);
    // The sync switch takes effect at the next block. The rate value 10 then selects 1/8 beat at
    // 120 BPM, which is 3000 samples.
    f.lfo.renderBlock (64);
    EXPECT_NEAR (f.periodInSamples(), 3000.0, 0.01);
    EXPECT_TRUE (f.lfo.isSynchronised());

    f.set (LayerParam::LFOSync, 0.0f);
    f.lfo.renderBlock (64);
    EXPECT_NEAR (f.periodInSamples(), 4800.0, 0.01);
    EXPECT_FALSE (f.lfo.isSynchronised());
}

TEST (PellarLfo, TempoRetimesASynchronisedLfoAndBadTemposAreIgnored)
{
    LayerLfo f;
    f.set (LayerParam::LFOSync, 1.0f);
    f.set (LayerParam::LFORate, 0.125f);
    f.settle();
    // Rate 0.125, synchronised, is 16 beats of 24000 samples at 120 BPM.
    EXPECT_NEAR (f.periodInSamples(), 384000.0, 0.1);

    f.lfo.setTempo (60.0f);
    // setTempo only arms a job. The next renderBlock consumes it, which is when the period doubles
    // to 16 × 48000.
    EXPECT_TRUE (f.lfo.getTempoJob().isArmed());
    f.lfo.renderBlock (64);
    EXPECT_FALSE (f.lfo.getTempoJob().isArmed());
    EXPECT_NEAR (f.periodInSamples(), 768000.0, 0.1);

    // Zero, negative, NaN and infinite tempos are rejected at setTempo: no job is armed, the
    // stored tempo stays 60 and the period does not change.
    for (float bad : { 0.0f, -120.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        f.lfo.setTempo (bad);
        EXPECT_FALSE (f.lfo.getTempoJob().isArmed()) << bad;
        EXPECT_EQ (f.lfo.getTempo(), 60.0f) << bad;
        f.lfo.renderBlock (64);
        EXPECT_NEAR (f.periodInSamples(), 768000.0, 0.1) << bad;
    }

    // Free running, a tempo change leaves the period alone.
    f.set (LayerParam::LFOSync, 0.0f);
    f.lfo.renderBlock (64);
    f.lfo.setTempo (180.0f);
    f.lfo.renderBlock (64);
    // 0.125 Hz free running keeps its 8 s period whatever the tempo.
    EXPECT_NEAR (f.periodInSamples(), 8.0 * 48000, 0.1);
}

TEST (PellarLfo, FadeInCountsBeatsAt120WhateverTheTempo)
{
    LayerLfo f;
    f.set (LayerParam::LFOShape, 1.0f);   // square: +1 in the first half
    f.set (LayerParam::LFORate, 0.125f);  // 8 s
    f.set (LayerParam::LFOFadeIn, 10.0f);
    f.settle();
    // Ten fade-in beats are counted at 120 BPM, so the fade lasts 5 s even though the tempo is now
    // 60.
    f.lfo.setTempo (60.0f);
    // restart starts both the fade and the phase from zero, so the first sample is at the fade's
    // floor of −60 dB (0.001).
    f.lfo.restart();

    // Single-sample call: buffer[0] is checked against the fade floor.
    EXPECT_NEAR (f.renderSamples (1), 0.001f, 1.0e-6f);
    EXPECT_FLOAT_EQ (f.lfo.getFade().getTime(), 5.0f);

    // 2 s into the 5 s fade: 60 dB x (1 - 2/5) below full level.
    EXPECT_NEAR (f.renderSamples (2 * 48000 - 1), std::pow (10.0f, -1.8f), 2.0e-5f);

    // Past 5 s: full level, in the square's second half.
    EXPECT_FLOAT_EQ (f.renderSamples (3 * 48000), -1.0f);
}

// The cases show halves rounding up (2.5 becomes saw, 3.5 becomes noise), −0.4 staying sine, and
// −0.6 and 9 both landing on red noise.
TEST (PellarLfo, ShapeChoicesAndTheirValues)
{
    struct Case { float value; int code; };
    const Case cases[] = {
        { 0.0f, Pellar_LFO::sineShape }, { 1.0f, Pellar_LFO::squareShape }, { 2.0f, Pellar_LFO::unipolarSquareShape },
        { 3.0f, Pellar_LFO::sawShape }, { 4.0f, Pellar_LFO::redNoiseShape }, { 2.5f, Pellar_LFO::sawShape },
        { 3.5f, Pellar_LFO::redNoiseShape }, { 9.0f, Pellar_LFO::redNoiseShape }, { -0.4f, Pellar_LFO::sineShape },
        { -0.6f, Pellar_LFO::redNoiseShape },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Pellar_LFO::shapeCodeFor (c.value), c.code) << c.value;

    // Through the parameter: the half-square is 1 then 0, never negative.
    LayerLfo f;
    f.set (LayerParam::LFOShape, 2.0f);
    // 150 blocks of 64 give 9600 samples, two 4800-sample periods, so both halves of the
    // half-square appear.
    f.set (LayerParam::LFORate, 10.0f);   // 4800 samples
    f.set (LayerParam::LFOSmooth, 0.02f);
    f.settle();
    EXPECT_EQ (f.lfo.getOscillator().getShapeClass(), LfoOsc::unipolarSquare);

    // Starting low at 1 and high at 0 lets the samples themselves set both bounds.
    float low = 1.0f, high = 0.0f;
    for (int block = 0; block < 150; ++block)
    {
        f.lfo.renderBlock (64);
        for (int i = 0; i < 64; ++i)
        {
            low = std::min (low, f.lfo.getOutputBuffer()[i]);
            high = std::max (high, f.lfo.getOutputBuffer()[i]);
        }
    }
    EXPECT_NEAR (low, 0.0f, 1.0e-3f);
    EXPECT_NEAR (high, 1.0f, 1.0e-3f);
}

TEST (PellarLfo, LayersBindTheirOwnRow)
{
    lyrntest::LayerParameterTree tree;
    // Both LFOs share one tree. Only row 1 changes, so a keeps the defaults: free running and
    // sine.
    Pellar_LFO a (0, tree.tree), b (1, tree.tree);
    tree.set (1, LayerParam::LFOSync, 1.0f);
    tree.set (1, LayerParam::LFOShape, 3.0f);
    a.renderBlock (64);
    b.renderBlock (64);
    EXPECT_FALSE (a.isSynchronised());
    EXPECT_TRUE (b.isSynchronised());
    EXPECT_EQ (a.getOscillator().getShapeClass(), LfoOsc::sine);
    EXPECT_EQ (b.getOscillator().getShapeClass(), LfoOsc::saw);
}

// Extreme settings at every supported rate: finite output, no allocation or
// lock in the audio-thread path, blocks longer than the buffer cut to 64.
TEST (PellarLfo, RendersFiniteValuesInRealTimeAtEveryRate)
{
    for (float rate : { 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 192000.0f })
    {
        for (int shape = 0; shape <= 4; ++shape)
        {
            LayerLfo f (rate);
            f.set (LayerParam::LFOShape, (float) shape);
            f.set (LayerParam::LFOSync, 1.0f);
            f.set (LayerParam::LFORate, 10.0f);
            f.set (LayerParam::LFOSmooth, 1.0f);
            f.set (LayerParam::LFOFadeIn, 10.0f);
            f.lfo.setTempo (999.0f);

            // Counts allocations and locks from here on, so setup outside this point is excluded.
            lyrntest::RealtimeCheck check;
            float peak = 0.0f;

            for (int block = 0; block < 200; ++block)
            {
                if (block == 100)
                    f.lfo.restart();

                f.lfo.renderBlock (block == 150 ? 4096 : 64);

                for (int i = 0; i < 64; ++i)
                {
                    const float v = f.lfo.getOutputBuffer()[i];
                    ASSERT_TRUE (std::isfinite (v)) << rate << " shape " << shape;
                    peak = std::max (peak, std::abs (v));
                }
            }

            EXPECT_EQ (check.allocations(), 0u) << rate << " shape " << shape;
            EXPECT_EQ (check.locks(), 0u) << rate << " shape " << shape;
            // Red noise reaches ±3 elsewhere in these tests, so 4 bounds every shape.
            EXPECT_LT (peak, 4.0f) << rate << " shape " << shape;
        }
    }
}

TEST (PellarLfo, RestartAndTransportPhase)
{
    LayerLfo f;
    // At 1 Hz one cycle is 48000 samples, so the saw rises by 2 / 48000 per sample.
    f.set (LayerParam::LFOShape, 3.0f);   // saw: -1 at phase 0
    f.set (LayerParam::LFORate, 1.0f);
    f.settle();

    for (int i = 0; i < 100; ++i)
        f.lfo.renderBlock (64);

    f.lfo.setPhase (0.0f);
    f.lfo.renderBlock (1);
    // The first rendered sample is already one step past phase 0. This shows that the phase
    // advances before the value is written.
    EXPECT_NEAR (f.lfo.getOutputBuffer()[0], -1.0f + 2.0f / 48000.0f, 1.0e-5f);

    f.lfo.renderBlock (64);
    f.lfo.restart();
    f.lfo.renderBlock (1);
    // restart gives the same first sample as setPhase(0).
    EXPECT_NEAR (f.lfo.getOutputBuffer()[0], -1.0f + 2.0f / 48000.0f, 1.0e-5f);
}

// The voice applies depth and destination (pitch, filter, pan, level) to the
// values rendered here: every destination reads the same buffer, bipolar for
// sine, square, ramp and noise and 0..1 for the half-square.
TEST (PellarLfo, OneBufferServesEveryDestination)
{
    struct Case { int shape; float low, high; };
    const Case cases[] = {
        { 0, -1.0f, 1.0f }, { 1, -1.0f, 1.0f }, { 2, 0.0f, 1.0f }, { 3, -1.0f, 1.0f }, { 4, -3.0f, 3.0f },
    };

    for (const auto& c : cases)
    {
        std::vector<float> reference;

        // Target 0's values become the reference. Targets 1 to 3 must match it exactly, which
        // shows that neither the target nor the amount of 2 changes the rendered buffer.
        for (int target = 0; target < 4; ++target)
        {
            LayerLfo f;
            f.set (LayerParam::LFOTarget, (float) target);
            f.set (LayerParam::LFOAmount, 2.0f);
            f.set (LayerParam::LFOShape, (float) c.shape);
            f.set (LayerParam::LFORate, 10.0f);
            f.settle();

            std::vector<float> values;
            for (int block = 0; block < 200; ++block)
            {
                f.lfo.renderBlock (64);
                values.insert (values.end(), f.lfo.getOutputBuffer(), f.lfo.getOutputBuffer() + 64);
            }

            if (target == 0)
                reference = values;
            else
                EXPECT_EQ (values, reference) << "shape " << c.shape << " target " << target;

            const auto [low, high] = std::minmax_element (values.begin(), values.end());
            EXPECT_GE (*low, c.low) << "shape " << c.shape;
            EXPECT_LE (*high, c.high) << "shape " << c.shape;
            // A swing of more than 0.5 rules out a flat or silent buffer passing the range checks.
            EXPECT_GT (*high - *low, 0.5f) << "shape " << c.shape;
        }
    }
}

// Through the instrument: "GLOBAL_TEMPO" re-times a synchronised layer LFO at
// the next block; values that are not a positive tempo never reach 60 / tempo.
TEST (PellarLfo, GlobalTempoSettingReachesTheLayerLfo)
{
    Lyrn2AudioProcessor processor;
    auto& tree = processor.getValueTreeState();
    // Converts a plain value to the parameter's 0..1 range before notifying the host.
    const auto set = [&] (const char* id, float value)
    {
        auto* p = tree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };

    set ("LayerALFOSync", 1.0f);
    set ("LayerALFORate", 0.125f);   // 16 beats
    processor.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // A reference to layer A's LFO, read after each run of blocks.
    const auto& lfo = processor.getLayerSynthesiser (0).getLayerLfo();
    const auto render = [&]
    {
        for (int i = 0; i < 4; ++i)
            processor.processBlock (buffer, midi);
    };

    render();
    // getPeriod is in seconds: 16 beats at 120 BPM is 8 s.
    EXPECT_FLOAT_EQ (lfo.getOscillator().getPeriod(), 8.0f);

    processor.getPerInstanceSettings().setProperty ("GLOBAL_TEMPO", 60.0, nullptr);
    render();
    EXPECT_FLOAT_EQ (lfo.getOscillator().getPeriod(), 16.0f);

    // The bad values include a string, which must not reach the LFO either. The tempo stays 60 and
    // the period stays 16 s.
    for (const juce::var& bad : { juce::var (0.0), juce::var (-90.0), juce::var (std::nan ("")), juce::var ("fast") })
    {
        processor.getPerInstanceSettings().setProperty ("GLOBAL_TEMPO", bad, nullptr);
        render();
        EXPECT_EQ (lfo.getTempo(), 60.0f) << bad.toString();
        EXPECT_FLOAT_EQ (lfo.getOscillator().getPeriod(), 16.0f) << bad.toString();
    }

    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (b, i)));
}

// Instances on parallel host threads share no state: each renders exactly what
// it renders alone.
TEST (PellarLfo, InstancesOnParallelThreadsMatchASerialRun)
{
    constexpr int numInstances = 5, numBlocks = 2000;   // one per shape
    std::vector<std::unique_ptr<LayerLfo>> units;

    for (int i = 0; i < 2 * numInstances; ++i)
    {
        // Units i and i + 5 get the same sample rate (44100 + 1000 × (i mod 5)) and the same
        // shape, so each parallel unit has a serial twin.
        units.push_back (std::make_unique<LayerLfo> (44100.0f + 1000.0f * (float) (i % numInstances)));
        units.back()->set (LayerParam::LFOShape, (float) (i % numInstances));
        units.back()->set (LayerParam::LFORate, 9.0f);
        units.back()->set (LayerParam::LFOSmooth, 0.5f);
        units.back()->settle();
    }

    const auto run = [] (LayerLfo& unit, std::vector<float>& out)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            unit.lfo.renderBlock (64);
            out.insert (out.end(), unit.lfo.getOutputBuffer(), unit.lfo.getOutputBuffer() + 64);
        }
    };

    std::vector<std::vector<float>> serial (numInstances), parallel (numInstances);
    for (int i = 0; i < numInstances; ++i)
        run (*units[(size_t) i], serial[(size_t) i]);

    std::vector<std::thread> threads;
    for (int i = 0; i < numInstances; ++i)
        threads.emplace_back ([&, i] { run (*units[(size_t) (numInstances + i)], parallel[(size_t) i]); });
    for (auto& t : threads)
        t.join();

    for (int i = 0; i < numInstances; ++i)
        EXPECT_EQ (parallel[(size_t) i], serial[(size_t) i]) << i;
}
