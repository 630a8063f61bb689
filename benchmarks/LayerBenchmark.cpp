/*
 * Measures the real-time load of both synth layers together. One processor is prepared at 48 kHz,
 * and each layer gets its own set of generated tones and 48 held notes. Rendering is warmed up
 * before timing, so only steady-state work is measured. Each timed iteration renders one
 * 512-sample host block as eight 64-sample sub-blocks.
 */
#include "core/LayerParameterIDs.h"
#include "core/Lyrn2AudioProcessor.h"
#include "engine/Lyrn2Synthesiser.h"
#include "tools/SampleFiles.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int hostBlock = 512;

/** Both layers with every voice that can play (48 each) held, rendered the way the
    audio callback does: 64-sample sub-blocks of a 512-sample host block. Reported as
    the fraction of real time one core spends ("rt_fraction"). */
void bothLayersAllVoices (benchmark::State& state)
{
    // Argument 0 or 1 from the registration below, written to both layers' filter type through the
    // normalised 0 to 1 range the parameter expects.
    const int filterType = static_cast<int> (state.range (0));
    Lyrn2AudioProcessor processor;
    processor.prepareToPlay (sampleRate, hostBlock);

    for (int layer = 0; layer < 2; ++layer)
    {
        auto* p = processor.getValueTreeState().getParameter (layerParameterIDs[layer][LayerParam::FilterType]);
        p->setValueNotifyingHost (p->convertTo0to1 (static_cast<float> (filterType)));
    }

    juce::OwnedArray<juce::MemoryBlock> images[2];

    // One image per note from 48 to 96 inclusive, 49 per layer, and each layer loads its own list.
    for (int note = 48; note <= 96; ++note)
        for (auto& list : images)
            list.add (new juce::MemoryBlock (lyrn::makeTone (note)));

    juce::AudioBuffer<float> buffers[2] { { 2, hostBlock }, { 2, hostBlock } };
    Lyrn2Synthesiser* layers[2] { &processor.getLayerSynthesiser (0), &processor.getLayerSynthesiser (1) };

    for (int layer = 0; layer < 2; ++layer)
    {
        layers[layer]->loadLayerSamples (images[layer]);

        for (int note = 48; note < 96; ++note)
            layers[layer]->handleMidiEvent (juce::MidiMessage::noteOn (1, note, 0.8f));
    }

    auto renderHostBlock = [&]
    {
        juce::ScopedNoDenormals noDenormals;

        for (auto& b : buffers)
            b.clear();

        // Both layers render each 64-sample slice before moving on to the next one. That gives 512
        // / 64 = 8 slices per host block, with each layer writing into its own buffer.
        for (int start = 0; start < hostBlock; start += 64)
            for (int layer = 0; layer < 2; ++layer)
                layers[layer]->renderVoices (buffers[layer], start, 64);
    };

    // 200 blocks × 512 / 48000 ≈ 2.1 s of audio.
    for (int i = 0; i < 200; ++i) // past the attacks and parameter glides
        renderHostBlock();

    for (auto _ : state)
    {
        renderHostBlock();
        benchmark::DoNotOptimize (buffers[0].getReadPointer (0));
        benchmark::DoNotOptimize (buffers[1].getReadPointer (1));
    }

    state.counters["voices"] = static_cast<double> (2 * 48);
    // The value is seconds of audio produced; kIsRate divides it by the time spent and kInvert
    // flips the result. For example, 1000 iterations make 10.67 s of audio, and if that takes 0.5
    // s the fraction is about 0.047.
    state.counters["rt_fraction"] = benchmark::Counter (static_cast<double> (state.iterations()) * hostBlock / sampleRate,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (bothLayersAllVoices)->ArgName ("FilterType")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
