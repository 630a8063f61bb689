// Creating an instance over the installed content, and the audio callback's worst time
// while patches switch and their banks load.

#include "core/DataFolders.h"
#include "core/Lyrn2AudioProcessor.h"
#include "tools/ContentGenerator.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace
{
/** The full generated content (banks, catalogue, resources, factory patches) in a
    temporary data root, written once per run. */
struct InstalledContent
{
    InstalledContent()
    {
        juce::StringArray written;
        content::ContentGenerator::generateAll (root, {}, written);
    }

    ~InstalledContent() { root.deleteRecursively(); }

    juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lyrn-bench-content", {}, false) };
};

InstalledContent& installedContent()
{
    static InstalledContent c;
    corvane::setDataRoot (c.root);
    return c;
}

void waitForBankJobs (Lyrn2AudioProcessor& processor)
{
    while (processor.getBankManager().getNumPendingJobs() > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return 1000.0 * (double) now.tv_sec + 1.0e-6 * (double) now.tv_nsec;
}
} // namespace

// The constructor: parameter tree, settings, both layers with their voices, the bank library
// scan, the metadata library and the factory patch (whose banks then load in the background;
// banks_ready_ms is the time until they have).
void BM_CreateInstance (benchmark::State& state)
{
    installedContent();
    juce::ScopedJuceInitialiser_GUI juce;
    double ready = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto processor = std::make_unique<Lyrn2AudioProcessor>();
        benchmark::DoNotOptimize (processor.get());

        state.PauseTiming();
        waitForBankJobs (*processor);
        ready += millisecondsSince (start);
        processor.reset();
        state.ResumeTiming();
    }

    state.counters["banks_ready_ms"] = ready / (double) state.iterations();
}

// An audio thread calls the callback every 512 samples at 48 kHz, in time, with every
// playable voice of both layers held, while the message thread switches factory patches and
// the pool loads their banks. One iteration is one switch until its banks have loaded.
// worst_fraction is the slowest callback over the block's duration (must stay below 1);
// worst_callback_cpu_ms the most processor time one callback took.
void BM_CallbackWhilePatchesSwitch (benchmark::State& state)
{
    installedContent();
    juce::ScopedJuceInitialiser_GUI juce;
    Lyrn2AudioProcessor processor;
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const auto period = std::chrono::duration<double> (block / rate);
    processor.prepareToPlay (rate, block);
    waitForBankJobs (processor);

    std::atomic<bool> running { true };
    std::atomic<double> worst { 0.0 }, worstCpu { 0.0 };
    std::atomic<long> callbacks { 0 };
    double total = 0.0;

    std::thread audio ([&]
    {
        // As a host's audio thread runs, where the system allows it; the time on
        // the thread's own clock shows what preemption by others adds.
        sched_param realtime {};
        realtime.sched_priority = sched_get_priority_min (SCHED_FIFO);
        pthread_setschedparam (pthread_self(), SCHED_FIFO, &realtime);

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;

        for (int note = 36; note < 84; ++note)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);

        auto next = std::chrono::steady_clock::now();

        while (running)
        {
            const auto start = std::chrono::steady_clock::now();
            const auto cpuStart = threadCpuMilliseconds();
            processor.processBlock (buffer, midi);
            const double took = millisecondsSince (start);
            total += took;
            worst = std::max (worst.load(), took);
            worstCpu = std::max (worstCpu.load(), threadCpuMilliseconds() - cpuStart);
            ++callbacks;

            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    });

    const auto patches = content::ContentGenerator::factoryPatches();
    size_t next = 0;

    for (auto _ : state)
    {
        processor.getPatchManager().selectPatchByName (patches[next++ % patches.size()].name);
        waitForBankJobs (processor);
    }

    running = false;
    audio.join();

    const double deadline = 1000.0 * block / rate;
    state.counters["worst_callback_ms"] = worst.load();
    state.counters["worst_callback_cpu_ms"] = worstCpu.load();
    state.counters["mean_callback_ms"] = total / (double) std::max (1L, callbacks.load());
    state.counters["deadline_ms"] = deadline;
    state.counters["worst_fraction"] = worst.load() / deadline;
    state.counters["callbacks"] = (double) callbacks.load();
}

BENCHMARK (BM_CreateInstance)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_CallbackWhilePatchesSwitch)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (48);
