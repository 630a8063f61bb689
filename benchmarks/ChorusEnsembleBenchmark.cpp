// The chorus and the second ensemble on one 64-sample sub-block of the effect bus at 48 kHz,
// as the audio callback runs them. "x_realtime" is seconds of audio rendered per second.

#include "engine/CDSPEnsemble.h"
#include "engine/ChorusFx.h"
#include "support/EffectParameterFixture.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr float rate = 48000.0f;
// One sub-block of 64 samples at 48 kHz is 1.33 ms of audio.
constexpr int subBlock = 64;

// Two channels of seeded noise in ±0.125, the same on every call. It is copied into the working
// buffer before each pass, so every iteration processes identical input rather than its own
// previous output.
juce::AudioBuffer<float> noiseBlock()
{
    juce::AudioBuffer<float> b (2, subBlock);
    juce::Random r (5);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < subBlock; ++i)
            b.setSample (c, i, 0.25f * (r.nextFloat() - 0.5f));
    return b;
}

void reportRealtime (benchmark::State& state)
{
    // kIsRate divides by the elapsed time. Each iteration adds 64 / 48000 s, so 1000 iterations in
    // 0.1 s report about 13.3.
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * subBlock / rate, benchmark::Counter::kIsRate);
}

/** range(0): mode 1..4; range(1): mix in percent. */
void chorusSubBlock (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    lyrntest::EffectParameterProcessor p;
    p.set ("ChorusMode", (float) state.range (0));
    p.set ("ChorusMix", (float) state.range (1) / 100.0f);
    ChorusFx chorus (p.tree);
    chorus.setSampleRate (rate);
    // Prepared for a 512-sample host block, while each process call below covers only 64 samples.
    chorus.prepare (512);
    auto input = noiseBlock();
    juce::AudioBuffer<float> buffer (2, subBlock);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        chorus.process (0, subBlock, buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[subBlock - 1]);
    }

    reportRealtime (state);
}

/** range(0): vintage off/on. */
void ensemble2SubBlock (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    CDSPEnsemble ensemble;
    ensemble.setParameter (4, 0.5f);
    ensemble.setParameter (6, 0.5f);
    // Index 0 takes the vintage argument, 0 or 1.
    ensemble.setParameter (0, (float) state.range (0));
    ensemble.setSampleRate (rate);
    auto input = noiseBlock();
    juce::AudioBuffer<float> buffer (2, subBlock);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        // The same pointers serve as input and output, so the ensemble works in place on buffer.
        ensemble.process (buffer.getArrayOfWritePointers(), buffer.getArrayOfWritePointers(), subBlock);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[subBlock - 1]);
    }

    reportRealtime (state);
}
} // namespace

// Mode 1 is measured at mix 0 and 50, and modes 2 to 4 at mix 50 only.
BENCHMARK (chorusSubBlock)->ArgNames ({ "mode", "mix" })->Args ({ 1, 0 })->Args ({ 1, 50 })->Args ({ 2, 50 })->Args ({ 3, 50 })->Args ({ 4, 50 });
BENCHMARK (ensemble2SubBlock)->ArgNames ({ "vintage" })->Arg (0)->Arg (1);
