// The library refresh and the legacy conversion on their worker against the
// message thread: built into the threaded tests, so the ThreadSanitizer stage
// runs them.

#include "browser/KvJuce_UPB_SavePanelState.h"
#include "browser/RefreshPatchesClass.h"
#include "browser/ScanLegacyPatchesClass.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/LegacyPresetText.h"
#include "tests/support/MessagePump.h"

namespace
{
/** Lets a test stop a scan at a file of its choosing: the library's legacy
    filter sees every file a rebuild reads, on the worker. */
struct ScanHold
{
    /** Holds the scan at its nth file until released, or keeps every file
        waiting for delayMs. */
    void install (KvJuce_UniversalPatchManager& manager, int nth, int delayMs = 0)
    {
        auto original = manager.getLegacyFilter();
        manager.getLegacyFilter() = [this, original, nth, delayMs] (juce::File file)
        {
            if (++seen == nth)
            {
                reached.signal();
                released.wait (lyrntest::deadlineMs);
            }

            if (delayMs > 0 && seen == 1)
                juce::Thread::sleep (delayMs);

            return original != nullptr && original (file);
        };
    }

    std::atomic<int> seen { 0 };
    juce::WaitableEvent reached, released;
};

class LibraryRefreshThread : public lyrntest::PatchFixture
{
protected:
    LibraryRefreshThread()
    {
        // Patches the library does not know yet: a refresh would list them.
        const auto init = readPatch (factoryFolder().getChildFile ("Init.xml"));

        for (int i = 0; i < 3; ++i)
        {
            auto patch = init.createCopy();
            patch.getChildWithName ("metadata").setProperty ("name", "New " + juce::String (i), nullptr);
            KvJuce_UniversalPatchManager::writePatchFile (patch, userFolder().getChildFile ("New " + juce::String (i) + ".xml"));
        }
    }

    KvJuce_UniversalPatchManager& manager() { return processor->getPatchManager(); }

    /** The browser's refresh, or its legacy conversion, on the library's background work. */
    std::unique_ptr<ThreadTasks::FunctionTask> makeTask (bool conversion)
    {
        std::unique_ptr<ThreadTasks::FunctionTask> task;

        if (conversion)
        {
            task = std::make_unique<ThreadTasks::ScanLegacyPatchesClass> (nullptr, &manager().getBackgroundWork());
            task->workFunction = [this] { return manager().prepareLegacyImport ({}); };
        }
        else
        {
            task = std::make_unique<ThreadTasks::RefreshPatchesClass> (nullptr, &manager().getBackgroundWork());
            task->workFunction = [this] { return manager().prepareLibraryRebuild(); };
        }

        return task;
    }
    juce::ValueTree libraryTree() { return manager().getLibraryTree(); }
    juce::ValueTree storedLibrary() { return corvane::loadCompressedValueTree (manager().getLibrary().getLibraryFile()); }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
};
} // namespace

// A scan cut short, by the alert going or by the editor closing, during a
// refresh or during the rebuild that ends a legacy conversion, leaves the
// library and its file exactly as they were.
TEST_F (LibraryRefreshThread, AScanCutShortNeverReplacesTheLibrary)
{
    const auto liveBefore = libraryTree().createCopy();
    const auto storedBefore = storedLibrary();
    ASSERT_GT (liveBefore.getNumChildren(), 5);

    struct Case
    {
        const char* name;
        bool conversion, closeEditor;
    };

    for (const auto& c : { Case { "refresh, the alert went", false, false },
                           Case { "refresh, the editor closed", false, true },
                           Case { "conversion, the editor closed", true, true } })
    {
        SCOPED_TRACE (c.name);
        ScanHold hold;
        hold.install (manager(), 3);
        bool completed = false;

        auto task = makeTask (c.conversion);

        task->completionFunction = [&completed] { completed = true; };
        task->launchThread();
        ASSERT_TRUE (hold.reached.wait (lyrntest::deadlineMs));

        if (c.closeEditor)
        {
            task.reset();
            hold.released.signal();
            ASSERT_TRUE (lyrntest::pumpUntil ([this] { return manager().getBackgroundWork().getNumRuns() == 0; }));
        }
        else
        {
            task->dismissAlert();
            ASSERT_TRUE (lyrntest::pumpUntil ([&] { return task->threadShouldExit(); }));
            hold.released.signal();
            ASSERT_TRUE (lyrntest::pumpUntil ([&] { return completed; }));
        }

        lyrntest::pumpMessages();
        EXPECT_TRUE (libraryTree().isEquivalentTo (liveBefore));
        EXPECT_TRUE (storedLibrary().isEquivalentTo (storedBefore));
        manager().getLegacyFilter() = &Lyrn2_PatchManager::isLegacyCandidate;
    }

    // Left to finish, the same refresh lists the new patches.
    auto refresh = makeTask (false);
    bool completed = false;
    refresh->completionFunction = [&completed] { completed = true; };
    refresh->launchThread();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return completed; }));
    EXPECT_EQ (libraryTree().getNumChildren(), liveBefore.getNumChildren() + 3);
    EXPECT_EQ (storedLibrary().getNumChildren(), liveBefore.getNumChildren() + 3);
}

// The completion (the browser's columns and its duplicate, invalid and legacy
// alerts) reads the rebuilt library, however its poll and the worker's end
// meet on the message thread: here the poll's timer message is already queued
// when the slow scan ends, and the message thread only then gets to both.
TEST_F (LibraryRefreshThread, TheCompletionRunsOnlyOnceTheRebuiltLibraryIsInPlace)
{
    ASSERT_TRUE (factoryFolder().getChildFile ("Init.xml").copyFileTo (userFolder().getChildFile ("Init again.xml")));
    ASSERT_TRUE (userFolder().getChildFile ("Old Pad.dorn").replaceWithText (lyrntest::legacyPresetText ({ "166:0.5" })));
    const auto factoryEntries = libraryTree().getNumChildren();

    struct Case
    {
        const char* name;
        bool conversion;
        int newEntries; // the three new patches, then the converted preset too
    };

    for (const auto& c : { Case { "refresh", false, 3 }, Case { "conversion", true, 4 } })
    {
        SCOPED_TRACE (c.name);
        ScanHold slow;
        slow.install (manager(), -1, 3 * KvJuce_AlertWithThread::pollIntervalMs);

        auto task = makeTask (c.conversion);

        int entriesAtCompletion = -1;
        size_t duplicatesAtCompletion = 0, legacyAtCompletion = 0;
        task->completionFunction = [&]
        {
            entriesAtCompletion = libraryTree().getNumChildren();
            duplicatesAtCompletion = manager().getLibrary().getDuplicateList().size();
            legacyAtCompletion = manager().getLibrary().getLegacyList().size();
        };

        task->launchThread();

        // The message thread is busy until the work has returned.
        const auto until = juce::Time::getMillisecondCounter() + 20000;
        while (manager().getBackgroundWork().getNumRuns() > 0 && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (1);

        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return entriesAtCompletion >= 0; }));
        EXPECT_EQ (entriesAtCompletion, factoryEntries + c.newEntries);
        EXPECT_EQ (duplicatesAtCompletion, 1u);
        EXPECT_EQ (legacyAtCompletion, 1u);
        manager().getLegacyFilter() = &Lyrn2_PatchManager::isLegacyCandidate;
    }
}

// Another instance saves a patch and hearts two while this instance's
// refresh scans (held after it has listed every folder and read some files).
// Both instances close right after the refresh, or as its scan ends (its
// result then reaches the library as the instance goes). The refreshed library, its
// file and the next start have every write.
TEST_F (LibraryRefreshThread, WhatAnotherInstanceWritesDuringARefreshStays)
{
    const auto check = [] (const juce::ValueTree& lib, const juce::String& saved, const juce::String& found)
    {
        EXPECT_TRUE (lib.getChildWithProperty ("name", saved).isValid()) << saved;
        EXPECT_TRUE (lib.getChildWithProperty ("name", found).isValid()) << found; // what the refresh found
        for (const auto* name : { "Init", "Z Evizev Ivevid" })
            EXPECT_EQ ((int) lib.getChildWithProperty ("name", name)["favourite"], 1) << name;
    };

    for (const bool closeAsItEnds : { false, true })
    {
        SCOPED_TRACE (closeAsItEnds ? "closed as the refresh ends" : "closed after the refresh");
        const auto saved = juce::String (closeAsItEnds ? "Saved As It Ends" : "Saved Meanwhile");
        const auto found = juce::String (closeAsItEnds ? "Found As It Ends" : "Found Meanwhile");
        auto patch = readPatch (factoryFolder().getChildFile ("Init.xml"));
        patch.getChildWithName ("metadata").setProperty ("name", found, nullptr);
        ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (patch, userFolder().getChildFile (found + ".xml")));

        if (processor == nullptr)
            processor = makeProcessor();

        auto other = makeProcessor();
        auto& theirs = other->getPatchManager();

        ScanHold hold;
        hold.install (manager(), 3);
        bool completed = false;
        auto task = makeTask (false);
        task->completionFunction = [&completed] { completed = true; };
        task->launchThread();
        ASSERT_TRUE (hold.reached.wait (lyrntest::deadlineMs));

        // Factory patches the scan reads before the hold or after it.
        for (const auto* name : { "Init", "Z Evizev Ivevid" })
        {
            EXPECT_EQ (theirs.setPatchFavourite (theirs.getLibraryTree().getChildWithProperty ("name", name), false), name);
            EXPECT_EQ (theirs.setPatchFavourite (theirs.getLibraryTree().getChildWithProperty ("name", name), true), name);
        }

        auto input = KvJuce_UPB_SavePanelState::createDefault();
        input.setProperty ("name", saved, nullptr);
        input.setProperty ("collection", "Mine", nullptr);
        ASSERT_TRUE (theirs.savePatch (KvJuce_UPB_SavePanelState::makeSaveInput (input), userFolder().getFullPathName()));

        hold.released.signal();

        if (closeAsItEnds)
        {
            // The scan has ended and its result waits for the message thread,
            // which the instance's end gets to first.
            const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) lyrntest::deadlineMs;
            while (manager().getBackgroundWork().getNumRuns() > 0 && juce::Time::getMillisecondCounter() < until)
                juce::Thread::sleep (1);

            ASSERT_EQ (manager().getBackgroundWork().getNumRuns(), 0);
            EXPECT_FALSE (libraryTree().getChildWithProperty ("name", saved).isValid()) << "not yet in place";
            task.reset();
        }
        else
        {
            ASSERT_TRUE (lyrntest::pumpUntil ([&completed] { return completed; }));
            task.reset();
            SCOPED_TRACE ("the refreshed library");
            check (libraryTree(), saved, found);
        }

        processor.reset();
        other.reset();

        {
            SCOPED_TRACE ("its file");
            check (corvane::loadCompressedValueTree (corvane::getMetadataLibraryFile()), saved, found);
        }

        processor = makeProcessor();
        SCOPED_TRACE ("the next start");
        check (libraryTree(), saved, found);
    }
}
