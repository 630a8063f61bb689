// The patch library over a factory folder of 10,000 patches: the rebuild that
// construction runs on the host's thread when the library is missing or out of
// date, the start-up check alone when nothing changed, a heart with the
// library save that follows it, a collection rename with its library save,
// and the longest wait
// when the instance goes while a browser's work runs on the library (a
// refresh, a rename of every patch, a file count), taken at points spread over
// the work.

#include "browser/CountFilesTask.h"
#include "browser/RenameCollectionTask.h"
#include "core/DataFolders.h"
#include "core/Lyrn2AudioProcessor.h"
#include "tools/ContentGenerator.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace
{
constexpr int numPatches = 10000;

/** The generated content and 10,000 more factory patches (copies of "Init"
    under names of their own, 100 to a folder) in a temporary data root,
    written once per run. */
struct LargeFactoryFolder
{
    LargeFactoryFolder()
    {
        corvane::setDataRoot (root);
        juce::StringArray written;
        content::ContentGenerator::generateAll (root, {}, written);

        const juce::File factory (corvane::getFactoryPatchesFolder());
        const auto init = factory.getChildFile ("Init.xml").loadFileAsString();

        for (int i = 0; i < numPatches; ++i)
        {
            const auto name = "Bulk " + juce::String (i);
            const auto file = factory.getChildFile ("Bulk " + juce::String (i / 100)).getChildFile (name + ".xml");
            file.getParentDirectory().createDirectory();
            file.replaceWithText (init.replace ("name=\"Init\"", "name=\"" + name + "\"").replace ("collection=\"Factory\"", "collection=\"Bulk\""));
        }
    }

    ~LargeFactoryFolder() { root.deleteRecursively(); }

    juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lyrn-bench-library", {}, false) };
};

LargeFactoryFolder& largeFactoryFolder()
{
    static LargeFactoryFolder f;
    corvane::setDataRoot (f.root);
    return f;
}

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

// Construction with the library file gone: the whole rebuild on the host's thread.
void BM_StartWithLibraryRebuild (benchmark::State& state)
{
    largeFactoryFolder();

    for (auto _ : state)
    {
        state.PauseTiming();
        corvane::getMetadataLibraryFile().deleteFile();
        state.ResumeTiming();

        auto processor = std::make_unique<Lyrn2AudioProcessor>();

        state.PauseTiming();
        if (processor->getPatchManager().getLibraryTree().getNumChildren() < numPatches)
            state.SkipWithError ("the rebuild missed patches");
        processor.reset();
        state.ResumeTiming();
    }
}

// Construction with an up-to-date library: the start-up check (the factory
// folder walked, the banks described) and the library read.
void BM_StartWithUpToDateLibrary (benchmark::State& state)
{
    largeFactoryFolder();
    std::make_unique<Lyrn2AudioProcessor>().reset(); // the library is current

    for (auto _ : state)
    {
        auto processor = std::make_unique<Lyrn2AudioProcessor>();

        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}

// The instance's end while a work runs: the keeper's finish, which the patch
// manager's destructor calls first, taken at 12 points spread over the work's
// first 3 s. longest_wait_ms: the longest wait for the work to stop and its
// thread to end; longest_delivery_ms: the longest time then spent putting what
// a closed window's work delivered into the library (a rename's entries and
// the library file).
void BM_LongestWaitAtInstanceEnd (benchmark::State& state)
{
    largeFactoryFolder();
    const auto kind = (int) state.range (0); // 0 refresh, 1 rename, 2 count
    double longest = 0.0, longestDelivery = 0.0;

    for (auto _ : state)
    {
        for (const int delayMs : { 0, 2, 5, 10, 20, 50, 100, 200, 400, 800, 1600, 3000 })
        {
            auto processor = std::make_unique<Lyrn2AudioProcessor>();
            auto& patches = processor->getPatchManager();
            auto& keeper = patches.getBackgroundWork();
            std::unique_ptr<KvJuce_AlertWithThread> task;

            if (kind == 0)
            {
                keeper.start (std::make_shared<KvJuce_TaskRun>(), patches.prepareLibraryRebuild());
            }
            else if (kind == 1)
            {
                auto rename = std::make_unique<ThreadTasks::RenameCollectionTask> (nullptr, &keeper);
                rename->startRename (patches.getRenameAccess(), "Bulk Renamed", "Bulk", juce::ValueTree ("GUIProperties"));
                task = std::move (rename);
            }
            else
            {
                auto count = std::make_unique<ThreadTasks::CountFilesTask> (nullptr, &keeper);
                count->startCount (juce::File (corvane::getFactoryPatchesFolder()));
                task = std::move (count);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
            task.reset();

            const auto start = std::chrono::steady_clock::now();
            keeper.stopAndWait();
            longest = std::max (longest, millisecondsSince (start));

            const auto delivering = std::chrono::steady_clock::now();
            keeper.finish();
            longestDelivery = std::max (longestDelivery, millisecondsSince (delivering));

            state.PauseTiming();
            processor.reset();

            if (kind == 1)
                corvane::getMetadataLibraryFile().deleteFile(); // files renamed: the next instance rebuilds
            state.ResumeTiming();
        }
    }

    state.counters["longest_wait_ms"] = longest;
    state.counters["longest_delivery_ms"] = longestDelivery;
}

// A heart and the library save that follows it: with the library file as
// this instance last wrote it (written whole), and after another instance's
// heart (the file read and this instance's changes put over it).
void BM_HeartWithLibrarySave (benchmark::State& state)
{
    largeFactoryFolder();
    auto a = std::make_unique<Lyrn2AudioProcessor>();
    auto b = std::make_unique<Lyrn2AudioProcessor>();
    const bool otherWroteSince = state.range (0) != 0;
    auto& ours = a->getPatchManager();
    auto& theirs = b->getPatchManager();
    bool favourite = false;

    for (auto _ : state)
    {
        favourite = ! favourite;

        if (otherWroteSince)
        {
            state.PauseTiming();
            theirs.setPatchFavourite (theirs.getLibraryTree().getChildWithProperty ("name", "Bulk 7000"), favourite);
            state.ResumeTiming();
        }

        if (ours.setPatchFavourite (ours.getLibraryTree().getChildWithProperty ("name", "Bulk 5000"), favourite).isEmpty())
            state.SkipWithError ("the heart was not written");
    }

    // After the loop nothing is timed.
    b.reset();
    a.reset();
}

// A collection of 5,000 patches renamed in the 10,000-patch library and the
// library save that follows it (the files are not rewritten here): with the
// library file as this instance last wrote it (written whole), and after
// another instance's heart (the file read and the 5,000 changed entries put
// over it).
void BM_CollectionRenameWithLibrarySave (benchmark::State& state)
{
    largeFactoryFolder();
    auto a = std::make_unique<Lyrn2AudioProcessor>();
    auto b = std::make_unique<Lyrn2AudioProcessor>();
    const bool otherWroteSince = state.range (0) != 0;
    auto& ours = a->getPatchManager();
    auto& theirs = b->getPatchManager();
    bool favourite = false;
    int round = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        favourite = ! favourite;

        if (otherWroteSince)
            theirs.setPatchFavourite (theirs.getLibraryTree().getChildWithProperty ("name", "Bulk 7000"), favourite);

        const auto from = round % 2 == 0 ? juce::String ("Bulk") : juce::String ("Bulk Renamed");
        const auto to = round % 2 == 0 ? juce::String ("Bulk Renamed") : juce::String ("Bulk");
        ++round;
        int renamed = 0;
        state.ResumeTiming();

        for (auto entry : ours.getLibraryTree())
            if (renamed < numPatches / 2 && entry["collection"].toString() == from)
            {
                entry.setProperty ("collection", to, nullptr);
                ++renamed;
            }

        if (! ours.getLibrary().saveLibrary())
            state.SkipWithError ("the library was not saved");

        state.PauseTiming();
        if (renamed != numPatches / 2)
            state.SkipWithError ("the collection was not renamed");
        state.ResumeTiming();
    }

    // After the loop nothing is timed.
    b.reset();
    a.reset();
}

BENCHMARK (BM_StartWithLibraryRebuild)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_StartWithUpToDateLibrary)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_HeartWithLibrarySave)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (BM_CollectionRenameWithLibrarySave)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (BM_LongestWaitAtInstanceEnd)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
