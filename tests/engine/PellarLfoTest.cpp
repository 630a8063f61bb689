#include "engine/Pellar_LFO.h"
#include "support/LayerParameterTree.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using corvane::tav::dsp::LfoOsc;

namespace
{
struct LayerLfo
{
    explicit LayerLfo (float rate = 48000.0f, int layer = 0) : lfo (layer, tree.tree)
    {
        lfo.setSampleRate (rate);
        lfo.renderBlock (64);   // the first block applies the tempo
    }

    void set (int index, float value) { tree.set (lfo.getLayer(), index, value); }

    // Queued changes of a gliding parameter are complete within three blocks.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            lfo.renderBlock (64);
    }

    // Renders n samples in blocks of at most 64; the last value.
    float renderSamples (int n)
    {
        int last = 0;
        for (; n > 0; n -= 64)
        {
            last = std::min (n, 64);
            lfo.renderBlock (last);
        }
        return lfo.getOutputBuffer()[last - 1];
    }

    float periodInSamples() const { return lfo.getOscillator().getPeriod() * lfo.getUnitSampleRate(); }

    lyrn::test::LayerParameterTree tree;
    Pellar_LFO lfo;
};
} // namespace

TEST (PellarLfo, RateRuleFreeAndSynchronised)
{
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
        f.lfo.renderBlock (64);
        f.lfo.setRate (c.value);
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
    EXPECT_NEAR (f.periodInSamples(), 4800.0, 0.01);

    // The switch alone, in both directions.
    f.set (LayerParam::LFOSync, 1.0f);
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
    EXPECT_NEAR (f.periodInSamples(), 384000.0, 0.1);

    f.lfo.setTempo (60.0f);
    EXPECT_TRUE (f.lfo.getTempoJob().isArmed());
    f.lfo.renderBlock (64);
    EXPECT_FALSE (f.lfo.getTempoJob().isArmed());
    EXPECT_NEAR (f.periodInSamples(), 768000.0, 0.1);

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
    EXPECT_NEAR (f.periodInSamples(), 8.0 * 48000, 0.1);
}

TEST (PellarLfo, FadeInCountsBeatsAt120WhateverTheTempo)
{
    LayerLfo f;
    f.set (LayerParam::LFOShape, 1.0f);   // square: +1 in the first half
    f.set (LayerParam::LFORate, 0.125f);  // 8 s
    f.set (LayerParam::LFOFadeIn, 10.0f);
    f.settle();
    f.lfo.setTempo (60.0f);
    f.lfo.restart();

    EXPECT_NEAR (f.renderSamples (1), 0.001f, 1.0e-6f);
    EXPECT_FLOAT_EQ (f.lfo.getFade().getTime(), 5.0f);

    // 2 s into the 5 s fade: 60 dB x (1 - 2/5) below full level.
    EXPECT_NEAR (f.renderSamples (2 * 48000 - 1), std::pow (10.0f, -1.8f), 2.0e-5f);

    // Past 5 s: full level, in the square's second half.
    EXPECT_FLOAT_EQ (f.renderSamples (3 * 48000), -1.0f);
}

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
    f.set (LayerParam::LFORate, 10.0f);   // 4800 samples
    f.set (LayerParam::LFOSmooth, 0.02f);
    f.settle();
    EXPECT_EQ (f.lfo.getOscillator().getShapeClass(), LfoOsc::unipolarSquare);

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
    lyrn::test::LayerParameterTree tree;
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

            lyrn::test::RealtimeCheck check;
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
            EXPECT_LT (peak, 4.0f) << rate << " shape " << shape;
        }
    }
}

TEST (PellarLfo, RestartAndTransportPhase)
{
    LayerLfo f;
    f.set (LayerParam::LFOShape, 3.0f);   // saw: -1 at phase 0
    f.set (LayerParam::LFORate, 1.0f);
    f.settle();

    for (int i = 0; i < 100; ++i)
        f.lfo.renderBlock (64);

    f.lfo.setPhase (0.0f);
    f.lfo.renderBlock (1);
    EXPECT_NEAR (f.lfo.getOutputBuffer()[0], -1.0f + 2.0f / 48000.0f, 1.0e-5f);

    f.lfo.renderBlock (64);
    f.lfo.restart();
    f.lfo.renderBlock (1);
    EXPECT_NEAR (f.lfo.getOutputBuffer()[0], -1.0f + 2.0f / 48000.0f, 1.0e-5f);
}
