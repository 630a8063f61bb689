/*
 * Times the effect units on 512-sample stereo blocks at 48 kHz, both as a whole chain and one unit
 * at a time. Chain builds every unit over one parameter fixture and keeps a fixed input that
 * refill copies into the bus, so each iteration starts from the same samples. The chain runs
 * width, phaser, chorus and one ensemble on each 64-sample slice in turn, then the reverb once
 * over the block. setRate turns the iteration count into samples and audio seconds per second.
 */
#include "engine/CDSPEnsemble.h"
#include "engine/ChorusFx.h"
#include "engine/Lyrn2Reverb.h"
#include "engine/PhaserFx.h"
#include "engine/TrwEnsemble.h"
#include "engine/Width.h"
#include "support/EffectParameterFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr float sampleRate = 48000.0f;
constexpr int hostBlock = 512;
constexpr int subBlock = 64;

/** The units at 48 kHz with every stage audible (phaser at 12 stages, chorus mode 4,
    eight Ensemble 1 voices, Ensemble 2 in vintage mode, the longest reverb preset). */
struct Chain
{
    Chain()
    {
        // These values are set in the fixture's tree before the units below are constructed over
        // it.
        for (const auto& [id, value] : { std::pair<const char*, float> { "Width", 1.0f }, { "PhaserSync", 0.0f },
                                         { "PhaserDepth", 1.0f }, { "PhaserRes", 0.7f }, { "PhaserMode", 1.0f },
                                         { "PhaserMix", 0.5f }, { "EnsembleVoices", 3.0f }, { "EnsembleDetune", 0.5f },
                                         { "EnsembleMix", 0.5f }, { "ReverbMix", 0.3f }, { "ChorusMix", 0.5f },
                                         { "ChorusMode", 4.0f } })
            fixture.set (id, value);

        // Each unit is constructed with 44100 and then set to the 48 kHz sampleRate below before
        // anything is processed.
        width = std::make_unique<Width> (200, fixture.tree, 44100.0f);
        phaser = std::make_unique<PhaserFx> (fixture.tree, fixture.timeInfo, 44100.0f);
        chorus = std::make_unique<ChorusFx> (fixture.tree);
        ensemble = std::make_unique<TrwEnsemble> (fixture.tree, fixture.timeInfo, 44100.0f);
        ensemble2Unit = std::make_unique<corvane::AudioProcessorBase> (fixture.tree, 44100.0f);
        ensemble2.initialiseParamameters (*ensemble2Unit);
        ensemble2.setParameter (0, 1.0f);
        reverb = std::make_unique<Lyrn2Reverb> (fixture.tree, 44100.0f);
        reverb->applyPreset (4);

        width->setSampleRate (sampleRate);
        phaser->setSampleRate (sampleRate);
        chorus->setSampleRate (sampleRate);
        chorus->prepare (hostBlock);
        ensemble->setSampleRate (sampleRate);
        ensemble2.setSampleRate (sampleRate);
        reverb->prepare (sampleRate, hostBlock);

        // Two sines of different period, with the second channel at 0.8 times the first, so the
        // channels differ in level.
        for (int i = 0; i < hostBlock; ++i)
        {
            const float x = 0.3f * std::sin (0.031f * (float) i) + 0.2f * std::sin (0.0071f * (float) i);
            input.setSample (0, i, x);
            input.setSample (1, i, 0.8f * x);
        }
    }

    // Restores the bus from input. Every benchmark calls it first in each iteration because the
    // units write into bus in place.
    void refill() { bus.makeCopyOf (input, true); }

    lyrntest::EffectParameterProcessor fixture;
    std::unique_ptr<Width> width;
    std::unique_ptr<PhaserFx> phaser;
    std::unique_ptr<ChorusFx> chorus;
    std::unique_ptr<TrwEnsemble> ensemble;
    std::unique_ptr<corvane::AudioProcessorBase> ensemble2Unit;
    CDSPEnsemble ensemble2;
    std::unique_ptr<Lyrn2Reverb> reverb;
    juce::AudioBuffer<float> input { 2, hostBlock }, bus { 2, hostBlock };
};

void setRate (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * hostBlock);
    // One 512-sample block is 10.67 ms of audio at 48 kHz. kIsRate divides the summed audio time
    // by the elapsed time, so 1 ms per iteration reports about 10.7.
    state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * hostBlock / sampleRate,
                                                        benchmark::Counter::kIsRate);
}

/** Width, phaser, chorus and one ensemble (range(0): 1 or 2) per 64-sample sub-block,
    then the reverb once, as the audio callback runs them over a 512-sample host block. */
void BM_EffectChain (benchmark::State& state)
{
    Chain chain;
    const bool second = state.range (0) == 2;
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        chain.refill();

        // Eight slices of 64 over the 512-sample bus. Each unit processes the same slice in chain
        // order before the next slice starts.
        for (int start = 0; start < hostBlock; start += subBlock)
        {
            // Width takes the buffer first, while the other units take start and length first.
            chain.width->process (chain.bus, start, subBlock);
            chain.phaser->process (start, subBlock, chain.bus);
            chain.chorus->process (start, subBlock, chain.bus);

            if (second)
            {
                // Pointers are offset to the slice and passed as both input and output, so
                // ensemble2 processes in place.
                float* channels[] = { chain.bus.getWritePointer (0, start), chain.bus.getWritePointer (1, start) };
                chain.ensemble2.process (channels, channels, subBlock);
            }
            else
            {
                // The read and write pointers cover the same slice, so Ensemble 1 also writes in
                // place.
                chain.ensemble->setChannels (chain.bus.getReadPointer (0, start), chain.bus.getReadPointer (1, start),
                                             chain.bus.getWritePointer (0, start), chain.bus.getWritePointer (1, start));
                chain.ensemble->process (subBlock);
            }
        }

        // The reverb runs once over the full 512 samples after every slice has passed through the
        // other units.
        chain.reverb->process (chain.bus, hostBlock);
        benchmark::DoNotOptimize (chain.bus.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    setRate (state);
}

void BM_Width (benchmark::State& state)
{
    Chain chain;

    for (auto _ : state)
    {
        chain.refill();
        for (int start = 0; start < hostBlock; start += subBlock)
            chain.width->process (chain.bus, start, subBlock);
        benchmark::ClobberMemory();
    }

    setRate (state);
}

void BM_Phaser (benchmark::State& state)
{
    Chain chain;
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        chain.refill();
        for (int start = 0; start < hostBlock; start += subBlock)
            chain.phaser->process (start, subBlock, chain.bus);
        benchmark::ClobberMemory();
    }

    setRate (state);
}

void BM_Ensemble1 (benchmark::State& state)
{
    Chain chain;
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        chain.refill();
        for (int start = 0; start < hostBlock; start += subBlock)
        {
            chain.ensemble->setChannels (chain.bus.getReadPointer (0, start), chain.bus.getReadPointer (1, start),
                                         chain.bus.getWritePointer (0, start), chain.bus.getWritePointer (1, start));
            chain.ensemble->process (subBlock);
        }
        benchmark::ClobberMemory();
    }

    setRate (state);
}

void BM_Reverb (benchmark::State& state)
{
    Chain chain;
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        chain.refill();
        chain.reverb->process (chain.bus, hostBlock);
        benchmark::ClobberMemory();
    }

    setRate (state);
}
} // namespace

// Arg 1 runs Ensemble 1 in the chain and 2 runs Ensemble 2. Any value other than 2 also takes the
// Ensemble 1 branch.
BENCHMARK (BM_EffectChain)->ArgName ("ensemble")->Arg (1)->Arg (2);
BENCHMARK (BM_Width);
BENCHMARK (BM_Phaser);
BENCHMARK (BM_Ensemble1);
BENCHMARK (BM_Reverb);
