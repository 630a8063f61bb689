// A collection rename on its worker while the message thread loads patches by
// program change and MIDI "NextPatch": built into the threaded tests, so the
// ThreadSanitizer stage runs it.

#include "browser/RenameCollectionTask.h"
#include "library/PatchFixture.h"

#include <thread>

namespace
{
class RenameCollectionThread : public lyrntest::PatchFixture
{
protected:
    KvJuce_UniversalPatchManager& manager() { return processor->getPatchManager(); }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
};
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
    ThreadTasks::RenameCollectionTask task;
    task.onFileDone = [&] (int done)
    {
        const auto until = juce::Time::getMillisecondCounter() + 2000;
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
