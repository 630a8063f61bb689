// The benchmarks' main: a message manager for the whole run, as every host has,
// the main thread its message thread, and a temporary data root. A unit built
// while none existed (an effect's parameter followers start a timer) left JUCE's
// timer thread made but never started, so a later benchmark that waits for a
// timer (the busy task's count) waited for good.

#include "core/DataFolders.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // Nothing measured reads or writes the user's real data folders.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("lyrn-benchmarks-" + juce::Uuid().toString());
    corvane::setDataRoot (root);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::RunSpecifiedBenchmarks();
    }

    benchmark::Shutdown();
    root.deleteRecursively();
    return 0;
}
