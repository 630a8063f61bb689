/*
 * Tests converting legacy presets found in the library's Presets folder into user patches. The
 * fixture launches the browser's background task classes on their own thread and pumps messages
 * until the completion callback fires. Each test first rebuilds the library so that its legacy and
 * invalid lists are filled. The conversion then runs through a task, through importLegacyPatches
 * directly, or with a run whose stop is already signalled. Checks cover name clashes, which folder
 * receives the patches, entries surviving a processor restart, and that a stop or a missing folder
 * writes nothing while patches already written stay listed.
 */
#include "browser/RefreshPatchesClass.h"
#include "browser/ScanLegacyPatchesClass.h"
#include "library/PatchFixture.h"
#include "tests/support/Deadline.h"
#include "tests/support/LegacyPresetText.h"

#include <atomic>
#include <cmath>

namespace
{
using lyrntest::PatchFixture;

juce::String presetText (const juce::StringArray& settings)
{
    return lyrntest::legacyPresetText (settings);
}

// The base64 payload sits on a single line inside the data element, unlike a plist that folds it.
juce::String aupreset (const juce::String& text)
{
    return "<?xml version=\"1.0\"?>\n<plist><dict><key>data</key>\n<data>\n\t"
           + juce::Base64::toBase64 (text.toRawUTF8(), text.getNumBytesAsUTF8()) + "\n</data></dict></plist>\n";
}

class LegacyImport : public PatchFixture
{
protected:
    Lyrn2_PatchManager& manager() { return processor->getPatchManager(); }
    KvJuce_UPB_MDL_Manager& library() { return manager().getLibrary(); }
    juce::ValueTree entry (const juce::String& name) { return library().getLibraryTree().getChildWithProperty ("name", name); }

    /** Launches the task as the browser does and waits for its completion. */
    void run (KvJuce_AlertWithThread& task, std::function<void()>& completion)
    {
        // The completion lambda holds a reference to this local, so the task must have finished
        // with it before run returns. A failed ASSERT here returns only from run, not from the
        // calling test.
        bool completed = false;
        completion = [&completed] { completed = true; };
        task.launchThread();
        ASSERT_TRUE (lyrntest::pumpUntil ([&completed] { return completed; }));
        lyrntest::pumpMessages();
    }

    juce::StringArray userFiles()
    {
        juce::StringArray names;
        for (const auto& f : userFolder().findChildFiles (juce::File::findFiles, true))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    // Presets are placed under the library folder, where the rebuild collects them into the legacy
    // list.
    juce::File presets() { return root.libraryFolder().getChildFile ("Presets"); }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
};
} // namespace

TEST_F (LegacyImport, PresetsBecomeUserPatchesWithoutReplacingAnyFile)
{
    userFolder().createDirectory();
    const auto write = [this] (const juce::String& relativePath, const juce::String& text)
    {
        auto f = presets().getChildFile (relativePath);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text);
    };

    // Five settings give four children, because the 999 line produces none.
    write ("Warm Pad.dorn", presetText ({ "138:0.25", "166:0.5", "255:Strata/Bass", "256:None", "999:1" }));
    write ("Init.aupreset", aupreset (presetText ({ "161:0.75" })));  // named like a factory patch
    write ("More/Init.dorn", presetText ({ "166:0.25" }));            // and a second one of that name
    write ("Later.dorn", presetText ({ "166:0.1" }));                 // spoilt after the refresh
    write ("Broken.aupreset", "<plist><data>!!!!</data></plist>");
    write ("Short.dorn", "166:0.5\n138:0.5\n");

    // The rebuild runs as a background task; it lists the four presets as legacy and the two bad
    // files as invalid.
    ThreadTasks::RefreshPatchesClass refresh (nullptr, &manager().getBackgroundWork());
    refresh.workFunction = [this] { return manager().prepareLibraryRebuild(); };
    run (refresh, refresh.completionFunction);
    EXPECT_EQ (refresh.getProgress(), 1.0);
    EXPECT_EQ (library().getLegacyList().size(), 4u);
    EXPECT_EQ (library().getInvalidList().size(), 2u); // the broken and the short one are no presets

    const auto later = presets().getChildFile ("Later.dorn");
    // The snapshot records the path and content of every preset except Later.dorn, which is
    // changed on purpose.
    const auto snapshot = [this, later]
    {
        juce::StringArray files;
        for (const auto& f : presets().findChildFiles (juce::File::findFiles, true))
            if (f != later)
                files.add (f.getFullPathName() + "=" + f.loadFileAsString());
        files.sort (false);
        return files;
    };
    const auto before = snapshot();
    // Spoilt after the refresh, Later.dorn is still in the legacy list but fails to convert, and
    // its name appears in the error message.
    later.replaceWithText ("spoilt");

    ThreadTasks::ScanLegacyPatchesClass convert (nullptr, &manager().getBackgroundWork());
    EXPECT_EQ (convert.getTitle(), "CONVERTING...");
    convert.workFunction = [this] { return manager().prepareLegacyImport ({}); };
    run (convert, convert.completionFunction);

    // Three files are written: Later.dorn fails, and the two Init presets take Init.xml and
    // Init(2).xml.
    EXPECT_EQ (userFiles().joinIntoString (","), "Init(2).xml,Init.xml,Warm Pad.xml");
    EXPECT_EQ (convert.getProgress(), 1.0);
    EXPECT_TRUE (manager().getErrorChannel().getLastMessage().contains ("Later.dorn"));

    // The first "Init" keeps its file name and takes a numbered patch name; the
    // second finds the file taken and is named after its numbered file.
    EXPECT_EQ (readPatch (userFolder().getChildFile ("Init.xml")).getChildWithName ("metadata")["name"].toString(), "Init (1)");
    EXPECT_EQ (readPatch (userFolder().getChildFile ("Init(2).xml")).getChildWithName ("metadata")["name"].toString(), "Init(2)");
    // The factory Init entry still points at the factory file, which the user conversions do not
    // replace.
    EXPECT_EQ (entry ("Init")["path"].toString(), factoryFolder().getChildFile ("Init.xml").getFullPathName());
    EXPECT_TRUE (entry ("Init (1)").isValid() && entry ("Init(2)").isValid());

    const auto pad = entry ("Warm Pad");
    ASSERT_TRUE (pad.isValid());
    EXPECT_EQ (pad["collection"].toString(), "User");
    EXPECT_EQ (pad["path"].toString(), userFolder().getChildFile ("Warm Pad.xml").getFullPathName());

    const auto data = readPatch (userFolder().getChildFile ("Warm Pad.xml")).getChildWithName ("parameter_data");
    EXPECT_EQ (data.getNumChildren(), 4);
    EXPECT_EQ (data.getChildWithProperty ("id", "LayerALFORate")["value"].toString(), "0.25");
    EXPECT_EQ (data.getChildWithProperty ("id", "LayerAInstrument")["cpt"].toString(), "Library");
    // The "None" setting leaves LayerBInstrument with an empty path.
    EXPECT_EQ (data.getChildWithProperty ("id", "LayerBInstrument")["path"].toString(), "");

    // Selecting the converted patch loads it, so MasterGain reaches the processor as "0.5" would.
    manager().selectPatchByName ("Warm Pad");
    EXPECT_EQ (manager().getCurrentPatchName(), "Warm Pad");
    EXPECT_FLOAT_EQ (plainValue (*processor, "MasterGain"), expectedValue (*processor, "MasterGain", "0.5"));

    EXPECT_EQ (snapshot(), before); // the presets themselves are left as they were
}

TEST_F (LegacyImport, WithoutASaveLocationTheLiveListsUserFolderTakesThem)
{
    // The user replaced the User folder: conversions go there, where the
    // library looks, not into the default one.
    const auto elsewhere = root.folder.getChildFile ("Elsewhere");
    elsewhere.createDirectory();
    // Index 1 of the directory list is the user folder the library scans; an empty save location
    // sends conversions there.
    manager().getDirectoryList().set (1, elsewhere);
    presets().createDirectory();
    presets().getChildFile ("Pad.dorn").replaceWithText (presetText ({ "166:0.5" }));
    manager().rebuildLibrary (nullptr);
    ASSERT_EQ (library().getLegacyList().size(), 1u);

    ThreadTasks::ScanLegacyPatchesClass convert (nullptr, &manager().getBackgroundWork());
    convert.workFunction = [this] { return manager().prepareLegacyImport ({}); };
    run (convert, convert.completionFunction);

    // The default user folder stays empty and the replacement holds the one converted file, listed
    // under "User".
    EXPECT_TRUE (userFiles().isEmpty());
    ASSERT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFiles), 1);
    const auto written = elsewhere.findChildFiles (juce::File::findFiles, false)[0];
    const auto listed = library().getLibraryTree().getChildWithProperty ("path", written.getFullPathName());
    EXPECT_TRUE (listed.isValid()) << "the converted patch is in the library";
    EXPECT_EQ (listed["collection"].toString(), "User");
}

// Presets converted into a save location outside the directory list keep
// their entries through the conversion's own rebuild and at the next start,
// as a patch saved there does, with or without a task.
TEST_F (LegacyImport, PatchesConvertedIntoAnUnlistedFolderStayInTheLibrary)
{
    // This folder is not in the directory list, so only the conversion's own bookkeeping can keep
    // its entries.
    const auto unlisted = root.folder.getChildFile ("Save Here");
    presets().createDirectory();

    // The same check runs once converting directly and once through a task, each round with a
    // fresh folder.
    for (const bool withTask : { false, true })
    {
        SCOPED_TRACE (withTask ? "with a task" : "at once");
        unlisted.deleteRecursively();
        ASSERT_TRUE (unlisted.createDirectory());
        const auto name = juce::String (withTask ? "Tasked Pad" : "Direct Pad");
        // Each round has its own preset name, so the entry checked is the one that round
        // converted.
        presets().getChildFile (name + ".dorn").replaceWithText (presetText ({ "166:0.5" }));
        manager().rebuildLibrary (nullptr);

        if (withTask)
        {
            ThreadTasks::ScanLegacyPatchesClass convert (nullptr, &manager().getBackgroundWork());
            convert.workFunction = [this, unlisted] { return manager().prepareLegacyImport (unlisted.getFullPathName()); };
            run (convert, convert.completionFunction);
        }
        else
        {
            manager().importLegacyPatches (nullptr, unlisted.getFullPathName());
        }

        const auto file = unlisted.getChildFile (name + ".xml");
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (entry (name)["path"].toString(), file.getFullPathName());

        // A new processor loads the library again, and the entry must still point at the unlisted
        // file.
        processor.reset();
        processor = makeProcessor();
        EXPECT_EQ (entry (name)["path"].toString(), file.getFullPathName());
        // Deleted so that the next round's rebuild does not list this preset again.
        presets().getChildFile (name + ".dorn").deleteFile();
    }
}

TEST_F (LegacyImport, AStopRequestOrNoFolderWritesNothingAndKeepsTheLibrary)
{
    presets().createDirectory();
    presets().getChildFile ("Pad.dorn").replaceWithText (presetText ({ "166:0.5" }));
    manager().rebuildLibrary (nullptr);
    ASSERT_EQ (library().getLegacyList().size(), 1u);
    const auto entries = library().getLibraryTree().getNumChildren();
    const auto saved = library().getLibraryFile().getLastModificationTime();

    // A run stopped before it starts, and a relative folder, must both convert nothing; the second
    // reports "no folder".
    KvJuce_TaskRun stopped;
    stopped.signalThreadShouldExit();
    manager().importLegacyPatches (&stopped, {});
    manager().importLegacyPatches (nullptr, "relative/folder");
    EXPECT_TRUE (manager().getErrorChannel().getLastMessage().contains ("no folder"));

    EXPECT_TRUE (userFiles().isEmpty());
    // The entry count and the library file's modification time show the library was neither
    // changed nor saved again.
    EXPECT_EQ (library().getLibraryTree().getNumChildren(), entries);
    EXPECT_EQ (library().getLibraryFile().getLastModificationTime(), saved);

    // Nothing to convert: the progress still ends within 0..1.
    presets().getChildFile ("Pad.dorn").deleteFile();
    manager().rebuildLibrary (nullptr);
    // With an empty legacy list the progress must stay finite and within 0..1; a 0/0 ratio would
    // give NaN.
    KvJuce_TaskRun empty;
    manager().importLegacyPatches (&empty, {});
    EXPECT_TRUE (std::isfinite (empty.progress.load()) && empty.progress.load() >= 0.0 && empty.progress.load() <= 1.0);
    EXPECT_TRUE (userFiles().isEmpty());
}

// The instance goes while a conversion runs (its browser first, as the editor
// closes): the conversion stops, and every patch it wrote is in the library
// all the same, also at the next start.
TEST_F (LegacyImport, ConvertedPatchesReachTheLibraryWhenTheInstanceGoesMidway)
{
    userFolder().createDirectory();
    presets().createDirectory();

    // 200 presets make it all but certain that the stop falls before the last one.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (presets().getChildFile ("Preset " + juce::String (i) + ".dorn").replaceWithText (presetText ({ "166:0.5" })));

    manager().rebuildLibrary (nullptr);
    ASSERT_EQ (library().getLegacyList().size(), 200u);

    // The conversion waits after its first patch until it is told to stop:
    // the stop falls midway however fast the presets convert.
    std::atomic<int> writtenBeforeStop { 0 };
    // Called after each written patch with the task's run. It counts the patch, then holds the
    // conversion until a stop is signalled or the deadline passes, so the stop lands midway.
    manager().onLegacyPatchWritten = [&writtenBeforeStop] (KvJuce_TaskRun* run)
    {
        ++writtenBeforeStop;
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) lyrntest::deadlineMs;

        while (run != nullptr && ! run->threadShouldExit() && juce::Time::getMillisecondCounter() < until)
            juce::Thread::yield();
    };

    auto convert = std::make_unique<ThreadTasks::ScanLegacyPatchesClass> (nullptr, &manager().getBackgroundWork());
    convert->workFunction = [this] { return manager().prepareLegacyImport ({}); };
    convert->launchThread();
    // Waits up to 10000 ms for the first converted file to appear.
    ASSERT_TRUE (lyrntest::pumpUntil ([] { return userFolder().getNumberOfChildFiles (juce::File::findFiles) > 0; }, 10000));

    // The task goes first and the processor after it, the order in which an editor closes.
    convert.reset();
    processor.reset();

    const auto written = userFolder().findChildFiles (juce::File::findFiles, false);
    ASSERT_FALSE (written.isEmpty());
    EXPECT_LT (written.size(), 200) << "the stop fell after the last preset";
    // Every file written passed through the hook, so no patch was written after the stop without
    // being counted.
    EXPECT_EQ (written.size(), writtenBeforeStop.load());

    // The library file is read before a new processor exists, so the entries must have been saved
    // by the old instance.
    const auto stored = corvane::loadCompressedValueTree (corvane::getMetadataLibraryFile());
    processor = makeProcessor();

    for (const auto& file : written)
    {
        EXPECT_TRUE (stored.getChildWithProperty ("path", file.getFullPathName()).isValid()) << file.getFileName();
        EXPECT_TRUE (library().getLibraryTree().getChildWithProperty ("path", file.getFullPathName()).isValid()) << file.getFileName();
    }
}
