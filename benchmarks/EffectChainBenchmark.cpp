// The chorus and the second ensemble on one 64-sample sub-block of the effect bus at 48 kHz,
// as the audio callback runs them. "x_realtime" is seconds of audio rendered per second.

#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"
#include "engine/CDSPEnsemble.h"
#include "engine/ChorusFx.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr float rate = 48000.0f;
constexpr int subBlock = 64;

/** The chorus and ensemble parameters with the instrument's IDs and ranges. */
struct EffectParameters : juce::AudioProcessor
{
    EffectParameters() : tree (*this, nullptr, "parameter_data", layout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        using Float = corvane::ProcessorParameterFloat;
        using Int = corvane::ProcessorParameterInt;
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (std::make_unique<Float> ("ChorusRate", "Chorus Rate", 0.1f, 3.0f, 1.0f));
        l.add (std::make_unique<Float> ("ChorusDepth", "Chorus Depth", 0.0f, 1.0f, 0.5f));
        l.add (std::make_unique<Int> ("ChorusMode", "Chorus Mode", 1, 4, 1, "", nullptr, nullptr));
        l.add (std::make_unique<Float> ("ChorusMix", "Chorus Mix", 0.0f, 1.0f, 0.0f));
        l.add (std::make_unique<Int> ("ChorusState", "Chorus State", 0, 1, 1, "", nullptr, nullptr));
        l.add (std::make_unique<Float> ("EnsembleDetune", "Ensemble Detune", 0.0f, 1.0f, 0.0f));
        l.add (std::make_unique<Float> ("EnsembleMix", "Ensemble Mix", 0.0f, 1.0f, 0.0f));
        l.add (std::make_unique<Float> ("EnsembleTone", "Ensemble Tone", 0.0f, 1.0f, 1.0f));
        return l;
    }

    void set (const char* id, float value)
    {
        auto* p = tree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    const juce::String getName() const override                          { return "Effects"; }
    void prepareToPlay (double, int) override                            {}
    void releaseResources() override                                     {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                         { return 0.0; }
    bool acceptsMidi() const override                                    { return false; }
    bool producesMidi() const override                                   { return false; }
    juce::AudioProcessorEditor* createEditor() override                  { return nullptr; }
    bool hasEditor() const override                                      { return false; }
    int getNumPrograms() override                                        { return 1; }
    int getCurrentProgram() override                                     { return 0; }
    void setCurrentProgram (int) override                                {}
    const juce::String getProgramName (int) override                     { return {}; }
    void changeProgramName (int, const juce::String&) override           {}
    void getStateInformation (juce::MemoryBlock&) override               {}
    void setStateInformation (const void*, int) override                 {}

    juce::AudioProcessorValueTreeState tree;
};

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
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * subBlock / rate, benchmark::Counter::kIsRate);
}

/** range(0): mode 1..4; range(1): mix in percent. */
void chorusSubBlock (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    EffectParameters p;
    p.set ("ChorusMode", (float) state.range (0));
    p.set ("ChorusMix", (float) state.range (1) / 100.0f);
    ChorusFx chorus (p.tree);
    chorus.setSampleRate (rate);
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
    ensemble.setParameter (0, (float) state.range (0));
    ensemble.setSampleRate (rate);
    auto input = noiseBlock();
    juce::AudioBuffer<float> buffer (2, subBlock);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        ensemble.process (buffer.getArrayOfWritePointers(), buffer.getArrayOfWritePointers(), subBlock);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[subBlock - 1]);
    }

    reportRealtime (state);
}
} // namespace

BENCHMARK (chorusSubBlock)->ArgNames ({ "mode", "mix" })->Args ({ 1, 0 })->Args ({ 1, 50 })->Args ({ 2, 50 })->Args ({ 3, 50 })->Args ({ 4, 50 });
BENCHMARK (ensemble2SubBlock)->ArgNames ({ "vintage" })->Arg (0)->Arg (1);
