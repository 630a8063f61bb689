// The audio callback right after a fork in the host's process (JUCE forks
// `gsettings` when a process first opens a window; hosts start helpers): the
// fork write-protects every page the process has, and each page the callback
// then writes costs it a fault. What the plug-in's own memory would cost is
// kept out of forks; what remains is JUCE's objects and the host's stack.
#if ! defined(_WIN32)

 #include "TestFolders.h"
 #include "core/Lyrn2AudioProcessor.h"
 #include "engine/Lyrn2Synthesiser.h"
 #include "tools/SampleFiles.h"

 #include <benchmark/benchmark.h>

 #include <memory>

 #include <sys/resource.h>
 #include <sys/wait.h>
 #include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int hostBlock = 128;

long threadFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

/** Forks a child that ends at once, and waits for it. */
void forkAsAHostDoes()
{
    const auto child = fork();

    if (child == 0)
        _exit (0);

    int status = 0;
    waitpid (child, &status, 0);
}

/** Arg 1: a fork before every measured callback; 0: none, the same callbacks
    for comparison. Chords held on both layers, every effect on, two
    parameters automated a block as a host does. */
void BM_CallbackAfterAFork (benchmark::State& state)
{
    lyrntest::TempDataRoot dataRoot;
    auto processor = std::make_unique<Lyrn2AudioProcessor>();
    processor->prepareToPlay (sampleRate, hostBlock);

    for (int layer = 0; layer < 2; ++layer)
    {
        juce::OwnedArray<juce::MemoryBlock> images;

        for (int note = 48; note <= 96; ++note)
            images.add (new juce::MemoryBlock (lyrn::makeTone (note)));

        processor->getLayerSynthesiser (layer).loadLayerSamples (images);
    }

    auto& params = processor->getParameters();

    for (const char* id : { "LayerAFXState", "LayerBFXState", "PhaserState", "ChorusState", "EnsembleState", "ReverbState" })
        if (auto* p = processor->getValueTreeState().getParameter (id))
            p->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;

    for (int note = 36; note < 84; note += 5)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);

    for (int i = 0; i < 400; ++i) // past the attacks, glides and the reverb's build-up
    {
        processor->processBlock (buffer, midi);
        midi.clear();
    }

    const bool forking = state.range (0) != 0;
    juce::Random random (3);
    long faults = 0;
    int n = 0;

    for (auto _ : state)
    {
        state.PauseTiming();

        if (forking)
            forkAsAHostDoes();

        state.ResumeTiming();
        const auto before = threadFaults();

        for (int k = 0; k < 2; ++k, ++n)
        {
            auto* p = params[n % params.size()];
            p->setValue (random.nextFloat());
            p->sendValueChangedMessageToListeners (p->getValue());
        }

        processor->processBlock (buffer, midi);
        faults += threadFaults() - before;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["faults_per_callback"] = benchmark::Counter ((double) faults / (double) state.iterations());
}
} // namespace

// A callback lasts 2.67 ms of audio at 128 samples and 48 kHz. Compare the
// two rows' CPU time: the difference is what a fork costs the next callback.
BENCHMARK (BM_CallbackAfterAFork)->ArgName ("fork")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond)->Iterations (300);
#endif
