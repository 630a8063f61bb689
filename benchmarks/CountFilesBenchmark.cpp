// "No. of Files" on a large patch folder: the count done on the message
// thread itself (what a synchronous count would freeze the window for) and
// the same count on the busy task's worker, with the longest gap between two
// turns of the message loop while it runs (must stay under 100 ms).

#include "browser/CountFilesTask.h"
#include "support/MessagePump.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
/** A folder of n empty patch files in 100 sub-folders, written once per size. */
juce::File patchFolder (int n)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lyrn-bench-count-" + juce::String (n));

    if (ThreadTasks::CountFilesTask::countFiles (folder, ThreadTasks::CountFilesTask::pattern, nullptr) != n)
    {
        folder.deleteRecursively();

        for (int i = 0; i < n; ++i)
            folder.getChildFile (juce::String (i % 100)).getChildFile (juce::String (i) + ".xml").create();
    }

    return folder;
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

void BM_CountOnTheMessageThread (benchmark::State& state)
{
    const auto folder = patchFolder ((int) state.range (0));

    for (auto _ : state)
        benchmark::DoNotOptimize (ThreadTasks::CountFilesTask::countFiles (folder, ThreadTasks::CountFilesTask::pattern, nullptr));
}

void BM_CountOnTheBusyTask (benchmark::State& state)
{
    const auto folder = patchFolder ((int) state.range (0));
    juce::ScopedJuceInitialiser_GUI juce;
    ThreadTasks::CountFilesTask task;
    double longestGap = 0.0;

    for (auto _ : state)
    {
        int counted = -1;
        task.onCounted = [&counted] (int count) { counted = count; };
        auto last = std::chrono::steady_clock::now();

        task.startCount (folder);
        lyrntest::pumpUntil ([&]
        {
            longestGap = std::max (longestGap, millisecondsSince (last));
            last = std::chrono::steady_clock::now();
            return counted >= 0;
        }, 600000);
    }

    state.counters["longest_message_gap_ms"] = longestGap;
}

BENCHMARK (BM_CountOnTheMessageThread)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_CountOnTheBusyTask)->Arg (10000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (3)->UseRealTime();
