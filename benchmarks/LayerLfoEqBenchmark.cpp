/*
 * Times three parts of a layer, alone and together. The LFO runs alone for three shapes, and the
 * EQ runs alone either flat or with its bands moved. A whole layer of 16 held notes runs with the
 * LFO and EQ off or on. The LFO and EQ read their settings from a layer parameter tree, while the
 * layer case uses a rig loaded with an in-memory looping AIFF. Every case counts one 64-sample
 * sub-block per iteration.
 */
#include "engine/EQ.h"
#include "engine/Pellar_LFO.h"
#include "support/LayerParameterTree.h"
#include "support/LayerRig.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

namespace
{
/** The layer LFO rendering 64-sample sub-blocks with glide and fade-in. */
void renderLfo (benchmark::State& state, float shape)
{
    lyrntest::LayerParameterTree tree;
    Pellar_LFO lfo (0, tree.tree);
    lfo.setSampleRate (48000.0f);
    tree.set (0, LayerParam::LFOShape, shape);
    tree.set (0, LayerParam::LFORate, 5.0f);
    tree.set (0, LayerParam::LFOSmooth, 0.5f);
    tree.set (0, LayerParam::LFOFadeIn, 10.0f);

    for (auto _ : state)
    {
        lfo.renderBlock (64);
        benchmark::DoNotOptimize (lfo.getOutputBuffer());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * 64);
}

/** The layer EQ over a 64-sample stereo sub-block: flat (split skipped) or with every band moved. */
void processEq (benchmark::State& state, bool engaged)
{
    lyrntest::LayerParameterTree tree;
    // Constructed for 44100 Hz and then switched to 48000 Hz, the rate every other case here runs
    // at.
    EQ eq (tree.tree, 44100.0f, 0);
    eq.setSampleRate (48000.0f);

    if (engaged)
    {
        tree.set (0, LayerParam::EQLowGain, 6.0f);
        tree.set (0, LayerParam::EQMidGain, -3.0f);
        tree.set (0, LayerParam::EQHighGain, 4.5f);
    }

    // A fresh noise block each time (the copy costs next to nothing).
    juce::AudioBuffer<float> noise (2, 64), buffer (2, 64);
    // Fixed seed 3, so every run filters the same noise, which is centred on zero in the range
    // -0.5 to 0.5.
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);

    for (auto _ : state)
    {
        // Restoring the same input each iteration stops the EQ from filtering its own output again
        // and again, so every pass sees the same noise.
        buffer.makeCopyOf (noise, true);
        eq.process (buffer, 0, 64);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * 64);
}

// Builds a 4800-sample mono 24-bit AIFF at 48 kHz in memory, with unity note 60. Its loop start
// and end identifiers point at cue points set at frames 0 and 4800.
juce::MemoryBlock loopingSample()
{
    juce::StringPairArray metadata;
    metadata.set ("MidiUnityNote", "60");
    metadata.set ("Loop0Type", "1");
    metadata.set ("Loop0StartIdentifier", "1");
    metadata.set ("Loop0EndIdentifier", "2");
    metadata.set ("NumCuePoints", "2");
    metadata.set ("Cue0Identifier", "1");
    metadata.set ("Cue0Offset", "0");
    metadata.set ("Cue1Identifier", "2");
    metadata.set ("Cue1Offset", "4800");

    juce::AudioBuffer<float> audio (1, 4800);
    // At 200 Hz a cycle is 48000 / 200 = 240 samples, so 4800 samples hold exactly 20 cycles and
    // the loop joins without a jump.
    for (int i = 0; i < 4800; ++i)
        audio.setSample (0, i, 0.5f * std::sin ((float) i * 0.0261799f)); // 200 Hz

    juce::MemoryBlock block;
    juce::AiffAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::MemoryOutputStream (block, false), 48000.0, 1, 24, metadata, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, 4800);
    // Destroying the writer, which took the stream, finishes the file before the block is
    // returned.
    writer.reset();
    return block;
}

/** Layer A with 16 held notes, per 64-sample sub-block: LFO depth 0 and a flat
    EQ, or the LFO on the pitch at full depth with every EQ band moved. */
void renderLayer (benchmark::State& state, bool lfoAndEqOn)
{
    lyrntest::LayerRig rig;
    rig.loadEverywhere (loopingSample());

    if (lfoAndEqOn)
    {
        rig.set (LayerParam::LFOAmount, 3.46f);
        rig.set (LayerParam::LFORate, 6.0f);
        rig.set (LayerParam::LFOSmooth, 0.3f);
        rig.set (LayerParam::EQLowGain, 6.0f);
        rig.set (LayerParam::EQMidGain, -3.0f);
        rig.set (LayerParam::EQHighGain, 4.5f);
    }

    // Notes 60 to 75, 16 in all. Unlike the other layer benchmarks, no warm-up render runs here,
    // so timing starts at the note attacks.
    for (int note = 60; note < 76; ++note)
        rig.noteOn (note);

    for (auto _ : state)
    {
        rig.out.clear();
        rig.synth.renderVoices (rig.out, 0, 64);
        benchmark::DoNotOptimize (rig.out.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * 64);
}
} // namespace

// Items are samples of one 64-sample sub-block.
static void BM_LayerLfo_Sine (benchmark::State& s)     { renderLfo (s, 0.0f); }
static void BM_LayerLfo_Square (benchmark::State& s)   { renderLfo (s, 1.0f); }
static void BM_LayerLfo_RedNoise (benchmark::State& s) { renderLfo (s, 4.0f); }
static void BM_LayerEQ_Flat (benchmark::State& s)      { processEq (s, false); }
static void BM_LayerEQ_Engaged (benchmark::State& s)   { processEq (s, true); }
static void BM_Layer16Notes_LfoEqOff (benchmark::State& s) { renderLayer (s, false); }
static void BM_Layer16Notes_LfoEqOn (benchmark::State& s)  { renderLayer (s, true); }
BENCHMARK (BM_LayerLfo_Sine);
BENCHMARK (BM_LayerLfo_Square);
BENCHMARK (BM_LayerLfo_RedNoise);
BENCHMARK (BM_LayerEQ_Flat);
BENCHMARK (BM_LayerEQ_Engaged);
BENCHMARK (BM_Layer16Notes_LfoEqOff);
BENCHMARK (BM_Layer16Notes_LfoEqOn);
