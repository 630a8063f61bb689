/*
 * Fixture for collection renames. It writes five User patches of collection "Five", each a copy of
 * the factory Init patch with its own name and notes. It then indexes the library and snapshots
 * every patch file as the baseline. `rename` starts the background rename task and pumps the
 * message loop until its completion callback runs. `snapshotFiles` and `collectionsInFiles` read
 * the files back for comparison.
 */
#pragma once

#include "browser/RenameCollectionTask.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/MessagePump.h"

#include <map>

namespace lyrntest
{
/** Five patches of collection "Five" in the User folder, indexed. */
class RenameCollection : public PatchFixture
{
protected:
    RenameCollection()
    {
        // Init serves as a template. Each patch is a separate copy, so edits to one do not reach
        // the others.
        const auto init = readPatch (factoryFolder().getChildFile ("Init.xml"));

        for (int i = 0; i < 5; ++i)
        {
            auto patch = init.createCopy();
            auto metadata = patch.getChildWithName ("metadata");
            metadata.setProperty ("name", "Five " + juce::String (i), nullptr);
            metadata.setProperty ("collection", "Five", nullptr);
            // Distinct notes make each file's tree unique, so a file rewritten with the wrong
            // content would show up.
            metadata.setProperty ("notes", "note " + juce::String (i), nullptr);
            KvJuce_UniversalPatchManager::writePatchFile (patch, userFolder().getChildFile ("Five " + juce::String (i) + ".xml"));
        }

        // The library is rebuilt before the snapshot, so it holds the five entries the rename must
        // find.
        manager().rebuildLibrary (nullptr);
        before = snapshotFiles();
    }

    KvJuce_UniversalPatchManager& manager() { return processor->getPatchManager(); }

    /** Every patch file's tree, by path. */
    std::map<juce::String, juce::ValueTree> snapshotFiles()
    {
        std::map<juce::String, juce::ValueTree> files;
        for (const auto& folder : { factoryFolder(), userFolder() })
            for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*.xml"))
                files[f.getFullPathName()] = readPatch (f);
        return files;
    }

    /** Renames and waits for the completion. */
    void rename (const juce::String& newName, const juce::String& oldName)
    {
        juce::ValueTree view ("GUIProperties", { { "colLBState", "[0]" } });
        // `completed` is set only by the completion callback, which `pumpUntil` waits for.
        task.completionFunction = [this] { completed = true; };
        ASSERT_TRUE (task.startRename (manager().getRenameAccess(), newName, oldName, view));
        // Changing the view after the start checks that the task keeps its own copy of the GUI
        // properties, not a reference.
        view.setProperty ("colLBState", "[3]", nullptr);
        EXPECT_EQ (task.savedGuiProperties["colLBState"].toString(), "[0]"); // a copy
        ASSERT_TRUE (lyrntest::pumpUntil ([this] { return completed; }));
    }

    juce::StringArray collectionsInFiles (const juce::String& prefix)
    {
        juce::StringArray out;
        for (int i = 0; i < 5; ++i)
            out.add (readPatch (userFolder().getChildFile (prefix + juce::String (i) + ".xml")).getChildWithName ("metadata")["collection"].toString());
        return out;
    }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
    std::map<juce::String, juce::ValueTree> before;
    // The task is declared after `processor`, so the manager exists when the task takes its
    // background-work queue.
    ThreadTasks::RenameCollectionTask task { nullptr, &manager().getBackgroundWork() };
    bool completed = false;
};
} // namespace lyrntest
