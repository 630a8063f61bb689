// A collection rename on its worker while the message thread loads patches by
// program change and MIDI "NextPatch": built into the threaded tests, so the
// ThreadSanitizer stage runs it.

#include "browser/RefreshPatchesClass.h"
#include "tests/browser/RenameCollectionFixture.h"

#include <thread>

namespace
{
class RenameCollectionThread : public lyrntest::PatchFixture
{
protected:
    KvJuce_UniversalPatchManager& manager() { return processor->getPatchManager(); }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
};

struct RenameCollectionCutShortThread : lyrntest::RenameCollection {};
} // namespace

TEST_F (RenameCollectionThread, TheWorkRunsOnItsSnapshotWhilePatchesLoad)
{
    const auto init = readPatch (factoryFolder().getChildFile ("Init.xml"));
    constexpr int numFiles = 12;

    for (int i = 0; i < numFiles; ++i)
    {
        auto patch = init.createCopy();
        patch.getChildWithName ("metadata").setProperty ("name", "Ren " + juce::String (i), nullptr);
        patch.getChildWithName ("metadata").setProperty ("collection", "Old", nullptr);
        KvJuce_UniversalPatchManager::writePatchFile (patch, userFolder().getChildFile ("Ren " + juce::String (i) + ".xml"));
    }

    manager().rebuildLibrary (nullptr);

    // Slots 1 and 2 hold two of the patches being renamed.
    auto slots = manager().getUPBProps()->getChildWithName ("ProgChangeSlots");
    slots.getChild (0).setProperty ("assigned_patch", "Ren 0", nullptr);
    slots.getChild (1).setProperty ("assigned_patch", "Ren 5", nullptr);

    // The "audio thread" sends program changes 0 and 1 in turn.
    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        for (int n = 0; running; ++n)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::programChange (1, n % 2), 0);
            manager().getProgramChangeReceiver().processMidi (midi);
            juce::Thread::sleep (2);
        }
    });

    // Each file waits for some loads on the message thread, so the two interleave.
    std::atomic<int> loads { 0 };
    ThreadTasks::RenameCollectionTask task (nullptr, &manager().getBackgroundWork());
    task.onFileDone = [&] (int done)
    {
        const auto until = juce::Time::getMillisecondCounter() + lyrntest::deadlineMs;
        while (loads.load() < 2 * done && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (1);
    };

    struct Loads : KvJuce_UniversalPatchManager::Listener
    {
        std::atomic<int>& count;
        explicit Loads (std::atomic<int>& c) : count (c) {}
        void patchLoaded() override { ++count; }
    } counter (loads);
    manager().addListener (&counter);

    bool completed = false;
    task.completionFunction = [&] { completed = true; };
    ASSERT_TRUE (task.startRename (manager().getRenameAccess(), "New", "Old", juce::ValueTree ("GUIProperties")));

    ASSERT_TRUE (lyrntest::pumpUntil ([&]
    {
        processor->getMidiCCManager().performAction ("NextPatch", 1.0f);
        return completed;
    }, 60000));

    running = false;
    audio.join();
    manager().removeListener (&counter);

    EXPECT_FALSE (task.wasCutShort());
    EXPECT_EQ (task.getNumRewritten(), numFiles);
    EXPECT_GT (loads.load(), numFiles);

    for (int i = 0; i < numFiles; ++i)
    {
        const auto file = userFolder().getChildFile ("Ren " + juce::String (i) + ".xml");
        EXPECT_EQ (readPatch (file).getChildWithName ("metadata")["collection"].toString(), "New") << i;
        EXPECT_EQ (manager().getLibraryTree().getChildWithProperty ("path", file.getFullPathName())["collection"].toString(), "New");
    }
}

// A rename cut short after two of five files, by the alert going or by the
// editor closing (the task destroyed while the worker is in the middle):
// whole files, and a library whose entries match them, without a rescan (a
// patch file added since the last refresh stays out of the library).
TEST_F (RenameCollectionCutShortThread, LeavesWholeFilesAndALibraryThatMatchesThem)
{
    auto late = readPatch (userFolder().getChildFile ("Five 0.xml"));
    late.getChildWithName ("metadata").setProperty ("name", "Added Since", nullptr);
    const auto lateFile = userFolder().getChildFile ("Added Since.xml");
    ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (late, lateFile));

    const auto check = [&]
    {
        auto inFiles = collectionsInFiles ("Five ");
        inFiles.sort (false);
        EXPECT_EQ (inFiles.joinIntoString (","), "Five,Five,Five,Renamed,Renamed");

        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE (i);
            const auto file = userFolder().getChildFile ("Five " + juce::String (i) + ".xml");
            const auto patch = readPatch (file);
            ASSERT_TRUE (patch.getChildWithName ("parameter_data").isValid()); // whole
            const auto entry = manager().getLibraryTree().getChildWithProperty ("path", file.getFullPathName());
            EXPECT_EQ (entry["collection"], patch.getChildWithName ("metadata")["collection"]);
        }

        const auto stored = corvane::loadCompressedValueTree (manager().getLibrary().getLibraryFile());
        EXPECT_EQ (stored.getChildWithProperty ("collection", "Renamed").isValid(), true);
        EXPECT_FALSE (manager().getLibraryTree().getChildWithProperty ("path", lateFile.getFullPathName()).isValid());
        EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, true).size(), 6); // no temporary left
    };

    {
        SCOPED_TRACE ("the alert went");
        task.onFileDone = [this] (int done) { if (done == 2) task.signalThreadShouldExit(); };
        rename ("Renamed", "Five");
        EXPECT_TRUE (task.wasCutShort());
        EXPECT_EQ (task.getNumRewritten(), 2);
        check();
    }

    {
        SCOPED_TRACE ("the editor closed");
        // Back to five files of "Five", as the library knows them.
        for (const auto& [path, tree] : before)
            KvJuce_UniversalPatchManager::writePatchFile (tree, juce::File (path));
        lateFile.deleteFile();
        manager().rebuildLibrary (nullptr);
        ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (late, lateFile));

        juce::WaitableEvent inTheMiddle, closed;
        auto closing = std::make_unique<ThreadTasks::RenameCollectionTask> (nullptr, &manager().getBackgroundWork());
        closing->onFileDone = [&] (int done)
        {
            if (done == 2)
            {
                inTheMiddle.signal();
                closed.wait (lyrntest::deadlineMs);
            }
        };
        closing->completionFunction = [] { FAIL() << "the closed editor's completion ran"; };

        ASSERT_TRUE (closing->startRename (manager().getRenameAccess(), "Renamed", "Five", juce::ValueTree ("GUIProperties")));
        ASSERT_TRUE (inTheMiddle.wait (lyrntest::deadlineMs));
        closing.reset();
        closed.signal();

        ASSERT_TRUE (lyrntest::pumpUntil ([this] { return manager().getLibraryTree().getChildWithProperty ("collection", "Renamed").isValid(); }));
        lyrntest::pumpMessages();
        check();
    }
}

// Work a closed window let go reaches the library before the instance goes:
// the host closes the project during "RENAMING..." (the rename cut short in
// the middle of the collection) or just after a refresh (its result not yet
// delivered), and handles no message in between. The library file left
// behind matches the files.
TEST_F (RenameCollectionCutShortThread, WorkLetGoReachesTheLibraryBeforeTheInstanceGoes)
{
    const juce::File libraryFile (corvane::getMetadataLibraryFile());
    const auto untilNoRun = [this]
    {
        // No message is handled meanwhile: a delivery posted now waits.
        const auto until = juce::Time::getMillisecondCounter() + 20000;
        while (manager().getBackgroundWork().getNumRuns() > 0 && juce::Time::getMillisecondCounter() < until)
            std::this_thread::yield();
        return manager().getBackgroundWork().getNumRuns() == 0;
    };

    {
        SCOPED_TRACE ("a rename cut short by the project closing");
        juce::WaitableEvent inTheMiddle, released;
        auto closing = std::make_unique<ThreadTasks::RenameCollectionTask> (nullptr, &manager().getBackgroundWork());
        closing->onFileDone = [&] (int done)
        {
            if (done == 2)
            {
                inTheMiddle.signal();
                released.wait (lyrntest::deadlineMs);
            }
        };

        ASSERT_TRUE (closing->startRename (manager().getRenameAccess(), "Renamed", "Five", juce::ValueTree ("GUIProperties")));
        ASSERT_TRUE (inTheMiddle.wait (lyrntest::deadlineMs));
        closing.reset(); // the editor
        released.signal();
        processor.reset(); // the instance

        const auto stored = corvane::loadCompressedValueTree (libraryFile);
        int renamed = 0;

        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE (i);
            const auto file = userFolder().getChildFile ("Five " + juce::String (i) + ".xml");
            const auto inFile = readPatch (file).getChildWithName ("metadata")["collection"];
            EXPECT_EQ (stored.getChildWithProperty ("path", file.getFullPathName())["collection"], inFile);
            renamed += inFile == juce::var ("Renamed") ? 1 : 0;
        }

        EXPECT_EQ (renamed, 2);
    }

    {
        SCOPED_TRACE ("a refresh done, its result not yet delivered");
        processor = makeProcessor();
        auto added = readPatch (userFolder().getChildFile ("Five 0.xml"));
        added.getChildWithName ("metadata").setProperty ("name", "Added Since", nullptr);
        ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (added, userFolder().getChildFile ("Added Since.xml")));

        auto refresh = std::make_unique<ThreadTasks::RefreshPatchesClass> (nullptr, &manager().getBackgroundWork());
        refresh->workFunction = [this] { return manager().prepareLibraryRebuild(); };
        refresh->launchThread();
        ASSERT_TRUE (untilNoRun());
        refresh.reset();
        processor.reset();

        EXPECT_TRUE (corvane::loadCompressedValueTree (libraryFile).getChildWithProperty ("name", "Added Since").isValid());
    }
}
