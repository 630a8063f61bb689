// A legacy conversion on its worker while the message thread loads patches by
// program change and "NextPatch": built into the threaded tests, so the
// ThreadSanitizer stage runs it.

#include "browser/ScanLegacyPatchesClass.h"
#include "core/Lyrn2AudioProcessor.h"
#include "tests/TestFolders.h"
#include "tests/support/LegacyPresetText.h"

#include <gtest/gtest.h>

#include <set>

TEST (LegacyConversionThread, LoadsOnTheMessageThreadMeanwhileAndNoConvertedNameClashes)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;

    // Patches the library has, and presets whose names clash with them and with each other.
    const juce::File user (corvane::getUserPatchesFolder());
    // Many of them, so that the loads meanwhile keep meeting entries never selected before.
    juce::StringArray names;

    for (int i = 0; i < 120; ++i)
        names.add ("P" + juce::String (i));

    for (const auto& name : names)
    {
        auto patch = KvJuce_UniversalPatchManager::createEmptyPatch();
        auto metadata = patch.getChildWithName ("metadata");
        metadata.setProperty ("name", name, nullptr);
        metadata.setProperty ("collection", "User", nullptr);
        ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (patch, user.getChildFile (name + ".xml")));
    }

    const auto presets = root.libraryFolder().getChildFile ("Presets");
    int presetCount = 0;

    for (const auto* folder : { "", "More/", "Most/" })
    {
        for (const auto* stem : { "P1", "P2", "P2 (1)", "Q", "Q (1)", "R", "S", "T", "U", "V" })
        {
            const auto file = presets.getChildFile (juce::String (folder) + stem + ".dorn");
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithText (lyrntest::legacyPresetText ({ "166:0.5" })));
            ++presetCount;
        }
    }

    auto processor = std::make_unique<Lyrn2AudioProcessor>();
    auto& manager = processor->getPatchManager();
    auto& library = manager.getLibrary();
    manager.rebuildLibrary (nullptr);
    ASSERT_EQ ((int) library.getLegacyList().size(), presetCount);

    auto slots = manager.getUPBProps()->getChildWithName ("ProgChangeSlots");
    slots.getChild (0).setProperty ("assigned_patch", "P1", nullptr);
    slots.getChild (1).setProperty ("assigned_patch", "P4", nullptr);

    ThreadTasks::ScanLegacyPatchesClass convert (nullptr, &manager.getBackgroundWork());
    bool completed = false;
    convert.completionFunction = [&completed] { completed = true; };
    convert.workFunction = [&manager] { return manager.prepareLegacyImport ({}); };
    convert.launchThread();

    // Every millisecond on the message thread: a step on, or now and then a program change.
    int tick = 0, loads = 0;
    ASSERT_TRUE (lyrntest::pumpUntil ([&]
    {
        if (completed)
            return true;

        if (++tick % 8 == 0)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::programChange (1, (tick / 8) % 2), 0);
            manager.getProgramChangeReceiver().processMidi (midi);
            manager.getProgramChangeReceiver().handlePendingProgramChange();
        }
        else
        {
            processor->getMidiCCManager().performAction ("NextPatch", 1.0f);
        }

        loads += manager.getCurrentPatchName().isNotEmpty() ? 1 : 0;
        return false;
    }, 60000));
    EXPECT_GT (loads, 0);

    // Every preset became a patch of its own name, in the library once.
    std::set<juce::String> seen;
    int converted = 0;

    for (const auto& entry : library.getLibraryTree())
    {
        EXPECT_TRUE (seen.insert (entry["name"].toString()).second) << entry["name"].toString() << " twice";
        converted += names.contains (entry["name"].toString()) ? 0 : 1;
    }

    EXPECT_EQ (converted, presetCount);
    EXPECT_TRUE (library.getDuplicateList().empty());
}
