#include "TestFolders.h"
#include "core/LayerParameterIDs.h"
#include "core/Lyrn2AudioProcessor.h"
#include "engine/Lyrn2Synthesiser.h"
#include "engine/Lyrn2Voice.h"
#include "tools/SampleFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int hostBlock = 512;

/** One instance played through its audio callback at 48 kHz in 512-sample blocks, with a
    generated stereo tone on every root note of both layers, the default settings plus:
    both filters lowered with resonance and tracking, the layer LFO on the filter (layer A)
    and on the pitch (layer B), the EQ bands, wow and flutter, and every effect on and
    audible. */
struct Instrument
{
    Instrument (int filterType, int ensembleType)
    {
        processor = std::make_unique<Lyrn2AudioProcessor>();
        processor->prepareToPlay (sampleRate, hostBlock);

        for (int layer = 0; layer < 2; ++layer)
        {
            const auto* ids = layerParameterIDs[layer];
            using namespace LayerParam;

            for (const auto& [index, value] : { std::pair<int, float> { FilterType, (float) filterType },
                                                { FilterCutoff, 1500.0f }, { FilterResonance, 0.5f },
                                                { FilterTracking, 50.0f }, { FilterEnvelopeAmount, 0.3f },
                                                { LFORate, 5.0f }, { LFOAmount, 1.0f }, { LFOTarget, layer == 0 ? 1.0f : 0.0f },
                                                { EQLowGain, 3.0f }, { EQMidGain, -2.0f }, { EQHighGain, 4.0f },
                                                { WowLevel, 0.5f }, { WowSpeed, 0.5f }, { FlutterLevel, 0.5f },
                                                { FlutterSpeed, 0.5f }, { Instability, 1.0f } })
                set (ids[index], value);
        }

        for (const auto& [id, value] : { std::pair<const char*, float> { "Width", 1.0f }, { "PhaserDepth", 1.0f },
                                         { "PhaserRes", 0.7f }, { "PhaserMode", 1.0f }, { "PhaserMix", 0.5f },
                                         { "ChorusMix", 0.5f }, { "ChorusDepth", 0.7f }, { "EnsembleVoices", 3.0f },
                                         { "EnsembleDetune", 0.5f }, { "EnsembleMix", 0.5f },
                                         { "EnsembleType", (float) ensembleType }, { "ReverbMix", 0.3f },
                                         { "ReverbSize", 0.8f }, { "ReverbDecay", 0.8f } })
            set (id, value);
    }

    void set (const juce::String& id, float value)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    void loadTones()
    {
        for (int layer = 0; layer < 2; ++layer)
        {
            juce::OwnedArray<juce::MemoryBlock> images;

            for (int note = 48; note <= 96; ++note)
                images.add (new juce::MemoryBlock (lyrn::makeTone (note)));

            processor->getLayerSynthesiser (layer).loadLayerSamples (images);
        }
    }

    /** Every voice that can play, on both layers: 48 host notes, raised an octave by the
        callback to the root notes 48 to 95. */
    void holdAllVoices()
    {
        for (int note = 36; note < 84; ++note)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
    }

    void renderBlock()
    {
        processor->processBlock (buffer, midi);
        midi.clear();
    }

    lyrntest::TempDataRoot dataRoot;
    std::unique_ptr<Lyrn2AudioProcessor> processor;
    juce::AudioBuffer<float> buffer { 2, hostBlock };
    juce::MidiBuffer midi;
};

void reportRealTime (benchmark::State& state)
{
    // seconds of CPU per second of audio: the fraction of one core the instance needs
    state.counters["rt_fraction"] = benchmark::Counter (static_cast<double> (state.iterations()) * hostBlock / sampleRate,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_InstrumentAllVoices (benchmark::State& state)
{
    Instrument instrument (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    instrument.loadTones();
    instrument.holdAllVoices();

    for (int i = 0; i < 400; ++i) // past the attacks, glides and the reverb's build-up
        instrument.renderBlock();

    int sounding = 0;

    for (int layer = 0; layer < 2; ++layer)
        for (auto* voice : instrument.processor->getLayerSynthesiser (layer).getLayerVoices())
            sounding += voice->isVoiceActive() ? 1 : 0;

    for (auto _ : state)
    {
        instrument.renderBlock();
        benchmark::DoNotOptimize (instrument.buffer.getReadPointer (0));
    }

    state.counters["voices"] = sounding;
    reportRealTime (state);
}

void BM_InstrumentIdle (benchmark::State& state)
{
    Instrument instrument (0, static_cast<int> (state.range (0)));
    instrument.loadTones();

    for (const char* id : { "LayerAFXState", "LayerBFXState", "PhaserState", "ChorusState", "EnsembleState", "ReverbState" })
        instrument.set (id, 1.0f);

    // The chain and the layer equalisers stop after two seconds of quiet.
    for (int i = 0; i < 400; ++i)
        instrument.renderBlock();

    state.counters["chain_stopped"] = instrument.processor->isEffectChainStopped() ? 1 : 0;

    for (auto _ : state)
    {
        instrument.renderBlock();
        benchmark::DoNotOptimize (instrument.buffer.getReadPointer (0));
    }

    reportRealTime (state);
}
double smallest (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); }
} // namespace

// With repetitions, "min" is the least loaded repetition: the figure to compare on a shared machine.
// The whole instance: both layers' 96 playable voices held, every effect on. Goal: rt_fraction < 0.1.
BENCHMARK (BM_InstrumentAllVoices)->ArgNames ({ "FilterType", "EnsembleType" })
    ->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 })->Unit (benchmark::kMicrosecond)->ComputeStatistics ("min", smallest);
// No note playing, every effect on. Goal: rt_fraction < 0.003.
BENCHMARK (BM_InstrumentIdle)->ArgName ("EnsembleType")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond)->ComputeStatistics ("min", smallest);
