/*
 * Tests the bank manager against real archive files and a compressed catalogue written into a
 * temporary data root per test. Each test writes `.cpt2` archives and a catalogue tree, then
 * builds a `Lyrn2_BankManager` over the default directory list. It checks the library tree, path
 * and property lookups, scan problems, error reports and listener notifications. The fixture's
 * helpers build catalogue nodes and flatten the library into "cpt:path#id" strings, so order,
 * archive and numbering are compared in one assertion. Listener callbacks and the GUI-facing
 * library tree arrive only through the message queue, so tests pump messages before checking them.
 */
#include "core/CompressedValueTree.h"
#include "core/ErrorChannel.h"
#include "library/Lyrn2_BankManager.h"
#include "tests/TestFolders.h"
#include "tools/CPTWriter.h"
#include "tools/ContentGenerator.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Counts `bankLibraryChanged` calls so a test can assert exactly one notification per scan.
struct RecordingListener : Lyrn2_BankManager::Listener
{
    void bankLibraryChanged() override { ++libraryChanges; }
    int libraryChanges = 0;
};

/** The message thread for these tests, and a data root per test. */
class BankLibrary : public ::testing::Test
{
protected:
    // Declared first so the message thread exists before the other members are built and outlives
    // them, since members are destroyed in reverse order.
    juce::ScopedJuceInitialiser_GUI juce;
    // The tests rely on `corvane::getDefaultDirectoryList`, `getBankCatalogueFile` and
    // `getUserPatchesFolder` resolving inside this root, because they write there and expect the
    // manager to find the files.
    lyrntest::TempDataRoot root;
    juce::UndoManager undo;

    // Converts the default directory list into full path strings, the form the manager's
    // constructor takes, keeping the list's order.
    juce::StringArray folders() const
    {
        juce::StringArray list;
        for (auto& f : corvane::getDefaultDirectoryList())
            list.add (f.getFullPathName());
        return list;
    }

    /** A tiny archive whose folders each hold two (unplayable) sample entries. */
    static void writeArchive (const juce::File& file, const juce::StringArray& folders, bool enciphered = false)
    {
        // Each listed folder gets the same two 16-byte zeroed entries, so a folder name given
        // twice yields duplicate records.
        content::CPTWriter w;
        for (auto& f : folders)
            for (auto* s : { "/01_x_C.aif", "/02_x_C#.aif" })
                w.addFile (f + s, juce::MemoryBlock (16, true));
        // `ASSERT_TRUE` inside a void helper returns only from the helper, so the calling test
        // goes on, and a failed write then shows up as missing banks.
        ASSERT_TRUE (w.write (file, enciphered, 42));
    }

    static void writeCatalogue (const juce::ValueTree& catalogue)
    {
        ASSERT_TRUE (corvane::saveCompressedValueTree (catalogue, corvane::getBankCatalogueFile()));
    }

    static juce::ValueTree entry (const juce::String& folder, const juce::String& category = {})
    {
        // For example, folder "G/One" gives display-name "G/One name", with an empty category
        // unless one is passed.
        return juce::ValueTree ("bank", { { "folder", folder }, { "display-name", folder + " name" }, { "category", category } });
    }

    static juce::ValueTree archiveNode (const juce::String& name, std::initializer_list<juce::ValueTree> entries)
    {
        // The "name" is matched against an archive file's stem, e.g. "Exp" for Exp.cpt2.
        juce::ValueTree node ("archive", { { "name", name } });
        for (auto& e : entries)
            node.appendChild (e, nullptr);
        return node;
    }

    static std::string paths (const juce::ValueTree& library)
    {
        juce::StringArray result;
        // Each bank becomes "cpt:path#id" in library order, e.g. "Exp:X/A#0|Exp:X/B#1".
        for (const auto& bank : library)
            result.add (bank["cpt"].toString() + ":" + bank["path"].toString() + "#" + bank["id"].toString());
        return result.joinIntoString ("|").toStdString();
    }

    static std::string joined (const juce::StringArray& items) { return items.joinIntoString ("|").toStdString(); }
};
} // namespace

TEST_F (BankLibrary, ListsGeneratedBanksWithCatalogueProperties)
{
    // The short loop and three notes keep the generated archives small; the same options feed the
    // layout check at the end.
    content::ContentGenerator::Options small;
    small.loopSeconds = 0.005;
    small.numNotes = 3;
    const auto archives = content::ContentGenerator::standardArchives();
    for (auto& a : archives)
        ASSERT_TRUE (content::ContentGenerator::writeBankArchive (a, root.libraryFolder().getChildFile (a.fileStem + ".cpt2"), small));
    // The catalogue is built from the same archive descriptions that were written, so every
    // catalogue folder exists on disk.
    writeCatalogue (content::ContentGenerator::makeCatalogue (archives));

    Lyrn2_BankManager manager (folders(), undo);
    RecordingListener listener;
    // The listener is attached after construction yet still sees one change once messages are
    // pumped, so the scan's notification is queued, not delivered inside the constructor.
    manager.addListener (&listener);
    lyrntest::pumpMessages();
    EXPECT_EQ (listener.libraryChanges, 1);
    manager.removeListener (&listener);

    // Archives in case-insensitive path order: Dusk_Tapes, then Library.
    EXPECT_EQ (paths (manager.getLibrary()), joined ({
        "Dusk_Tapes:Dusk/Tape Strings#0", "Dusk_Tapes:Dusk/Tape Organ#1", "Library:Library/Strata/Bass#2",
        "Library:Library/Strata/Strings#3", "Library:Library/Vellum/Choir#4" }));

    const auto choir = manager.getLibrary().getChild (4);
    EXPECT_EQ (choir["display-name"].toString(), "Vellum Choir");
    EXPECT_EQ (choir["collection"].toString(), "Factory");
    EXPECT_EQ (choir["folder"].toString(), "Library/Vellum/Choir");
    // Right after a scan, the browse list holds the same banks as the library.
    EXPECT_TRUE (manager.getBrowseList().isEquivalentTo (manager.getLibrary()));
    EXPECT_EQ (manager.getSelectionTree().getChild (0)["selected-a"], juce::var (false));
    EXPECT_TRUE (manager.getScanProblems().empty());

    // Each value is listed once, in the order in which banks first give it: "Strings" appears for
    // two banks but only once here.
    EXPECT_EQ (joined (manager.getBankPropertyValues ("category")), joined ({ "Strings", "Organ", "Bass", "Choir" }));
    EXPECT_EQ (joined (manager.getBankPropertyValues ("timbres")), joined ({ "Worn", "Warm", "Dark", "Bright", "Airy", "Wide" }));
    EXPECT_EQ (manager.getCptForPath ("Dusk/Tape Organ"), "Dusk_Tapes");
    EXPECT_TRUE (manager.isPathAvailable ("Library/Strata/Bass"));
    // Only whole bank folders count; a parent folder such as "Library/Strata" is not a bank.
    EXPECT_FALSE (manager.isPathAvailable ("Library/Strata"));

    // The enciphered expansion's samples decode, with the loop where it was written.
    const auto dusk = manager.getArchive ("Dusk_Tapes");
    ASSERT_NE (dusk, nullptr);
    EXPECT_TRUE (dusk->isEnciphered());
    juce::StringArray samples;
    // Entries come back as full paths in the order written, already deciphered for reading.
    dusk->listDirectory ("Dusk/Tape Organ", samples);
    ASSERT_EQ (samples, juce::StringArray ({ "Dusk/Tape Organ/01_DuskOrgan_C.aif", "Dusk/Tape Organ/02_DuskOrgan_C#.aif",
                                             "Dusk/Tape Organ/03_DuskOrgan_D.aif" }));

    juce::AiffAudioFormat aiff;
    const auto block = dusk->loadEntry (samples[1]);
    // The stream wraps `block` without copying it, and `block` is declared before `reader`, so it
    // is destroyed after the reader that reads it; `true` hands the stream to the reader.
    std::unique_ptr<juce::AudioFormatReader> reader (aiff.createReaderFor (new juce::MemoryInputStream (block, false), true));
    ASSERT_NE (reader, nullptr);
    // The layout is recomputed from the same synth settings; the note number passed here is
    // expected back as `MidiUnityNote`.
    const auto layout = content::SampleSynth::getLayout ({ content::SampleSynth::Timbre::organ, content::SampleSynth::Format::aiff,
                                                           false, small.sampleRate, small.loopSeconds, 1 }, 49);
    EXPECT_EQ ((int) reader->lengthInSamples, layout.length);
    EXPECT_EQ (reader->metadataValues["Loop0Type"], "1");
    EXPECT_EQ (reader->metadataValues["Cue0Offset"], juce::String (layout.loopStart));
    EXPECT_EQ (reader->metadataValues["Cue1Offset"], juce::String (layout.loopEnd));
    EXPECT_EQ (reader->metadataValues["MidiUnityNote"], "49");
}

TEST_F (BankLibrary, RecordsBrokenArchivesAndAnUnreadableCatalogue)
{
    // The good archive is still opened, while the broken file and the unreadable catalogue each
    // add one scan problem.
    writeArchive (root.libraryFolder().getChildFile ("Good.cpt2"), { "G/One" });
    root.libraryFolder().getChildFile ("Broken.cpt2").replaceWithText ("not an archive");
    corvane::getBankCatalogueFile().replaceWithText ("not a tree file");

    Lyrn2_BankManager manager (folders(), undo);
    // With no readable catalogue, no bank is listed even though Good.cpt2 opened.
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 0);
    // The problems keep scan order: the archive failure first, the catalogue failure last.
    ASSERT_EQ (manager.getScanProblems().size(), 2u);
    EXPECT_TRUE (manager.getScanProblems()[0].path.endsWith ("Broken.cpt2"));
    EXPECT_EQ (manager.getScanProblems()[0].message, "Unequal block size, data invalid");
    EXPECT_EQ (manager.getScanProblems()[1].message, "The bank catalogue cannot be read");
    EXPECT_NE (manager.getArchive ("Good"), nullptr); // the good archive is still read

    // No folder exists at all: an empty library, a "reset" child all the same.
    Lyrn2_BankManager nothing ({ "/nonexistent/lyrn" }, undo);
    EXPECT_EQ (nothing.getLibrary().getNumChildren(), 0);
    EXPECT_EQ (nothing.getSelectionTree().getChild (0).getType().toString(), "reset");
}

// What the instance is told about its banks: nothing when banks were found,
// else that none were (a library folder moved away leaves no broken file to
// name, and the instrument would otherwise play silence without a word),
// with any file that was left out.
TEST_F (BankLibrary, ReportsAnEmptyLibraryAndTheFilesLeftOut)
{
    // An empty `reported` list means the report must be empty; otherwise every `reported` text
    // must appear and no `notReported` text may.
    struct Row
    {
        const char* name;
        bool goodArchive, brokenArchive, catalogue;
        std::vector<const char*> reported, notReported;
    };

    const Row rows[] = {
        { "banks found", true, false, true, {}, { "No sample banks", "left out" } },
        { "library folder empty", false, false, true, { "No sample banks were found in \"", "Tarrowline Library" }, { "left out" } },
        { "broken archive, no catalogue", false, true, false,
          { "No sample banks were found in", "These bank files were left out: ", "Broken.cpt2", "The bank catalogue is missing" }, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // A separate data root per row keeps one row's files out of the next row's scan.
        lyrntest::TempDataRoot rowRoot;
        ASSERT_TRUE (rowRoot.libraryFolder().createDirectory());

        if (row.goodArchive)
            writeArchive (rowRoot.libraryFolder().getChildFile ("Good.cpt2"), { "G/One" });
        if (row.brokenArchive)
            rowRoot.libraryFolder().getChildFile ("Broken.cpt2").replaceWithText ("not an archive");
        if (row.catalogue)
            writeCatalogue (juce::ValueTree ("BankCatalogue", {}, { archiveNode ("Good", { entry ("G/One") }) }));

        Lyrn2_BankManager manager (folders(), undo);
        corvane::ErrorChannel channel;
        // The manager is built before the channel exists, yet messages are read straight after
        // attaching it, so the scan report is delivered when the channel is set.
        manager.setErrorChannel (&channel);
        const auto report = channel.getMessages().joinIntoString ("\n");

        EXPECT_EQ (report.isEmpty(), row.reported.empty()) << report;
        for (const auto* text : row.reported)
            EXPECT_TRUE (report.contains (text)) << report;
        for (const auto* text : row.notReported)
            EXPECT_FALSE (report.contains (text)) << report;

        // `channel` is destroyed before `manager` at the end of the iteration, so it is detached
        // first to leave no dangling pointer.
        manager.setErrorChannel (nullptr);
    }
}

TEST_F (BankLibrary, BuildRulesForNamesStemsAndFolders)
{
    const auto lib = root.libraryFolder(), user = juce::File (corvane::getUserPatchesFolder());
    writeArchive (lib.getChildFile ("Exp.cpt2"), { "X/A", "X/B", "X/A" });   // X/A listed twice
    writeArchive (user.getChildFile ("Exp.cpt2"), { "Y/Other" });            // same stem, later folder
    // Dotted.v2.cpt2 contributes no bank, as the expected list shows.
    writeArchive (lib.getChildFile ("Dotted.v2.cpt2"), { "D/A" });           // name "Dotted" is not a stem
    writeArchive (lib.getChildFile ("Library.cpt2"), { "L/A" });             // no marker: ordinary
    writeCatalogue (juce::ValueTree ("BankCatalogue", {}, {
        archiveNode ("Exp", { entry ("X/A", "a"), entry ("X/B", "a; b"), entry ("Y/Other", "b") }),
        archiveNode ("Dotted", { entry ("D/A") }),
        archiveNode ("Library", { juce::ValueTree ("bank", { { "folder", "L/A" }, { "cpt", "stale" }, { "id", 99 }, { "category", "a ;b" } }) }) }));

    Lyrn2_BankManager manager (folders(), undo);

    // Folders sort case-insensitively: ".../Lyrn IV/Patches", ".../Lyrn IV/Tarrowline Library/",
    // ".../Documents/..." under CommonAppData < Documents.
    EXPECT_EQ (paths (manager.getLibrary()), joined ({
        "Exp:X/A#0", "Exp:X/B#1", "Exp:X/A#2", "Library:L/A#3", "Exp:X/A#4", "Exp:X/B#5", "Exp:X/A#6" }));
    // Categories split on ';' and lose leading spaces but keep trailing ones: "a; b" gives "a" and
    // "b", while "a ;b" gives "a " and "b".
    EXPECT_EQ (joined (manager.getBankPropertyValues ("category")), joined ({ "a", "b", "a " }));

    // Deleting an archive and rescanning drops its banks and renumbers the rest.
    lib.getChildFile ("Exp.cpt2").deleteFile();
    EXPECT_FALSE (manager.isPathAvailable ("X/A")); // gone from disk, still listed
    manager.init();
    // After a rescan, ids are renumbered from 0, so the surviving banks become #0 and #1.
    EXPECT_EQ (paths (manager.getLibrary()), "Library:L/A#0|Exp:Y/Other#1");
}

TEST_F (BankLibrary, PatchInstrumentAvailability)
{
    writeArchive (root.libraryFolder().getChildFile ("Library.cpt2"), { "Library/Strata/Bass" }); // holds the marker
    writeArchive (root.libraryFolder().getChildFile ("Exp.cpt2"), { "E/One" }, true);
    writeCatalogue (juce::ValueTree ("BankCatalogue", {}, {
        archiveNode ("Library", { entry ("Library/Strata/Bass") }), archiveNode ("Exp", { entry ("E/One") }) }));

    // The marker entry is "01_StrataBass_C.aif"; our tiny archive names its first sample 01_x_C.aif.
    content::CPTWriter w;
    w.addFile (Lyrn2_BankManager::mainLibraryMarker, juce::MemoryBlock (16, true));
    // Writing to the same path replaces the archive written above, so Library.cpt2 now holds only
    // the marker entry.
    ASSERT_TRUE (w.write (root.libraryFolder().getChildFile ("Library.cpt2"), false, 0));

    Lyrn2_BankManager manager (folders(), undo);
    ASSERT_EQ (manager.getLibrary().getNumChildren(), 2);

    // Builds a minimal patch: two "Layer" children under "parameter_data", each naming the path
    // and archive of one instrument.
    auto patch = [] (const juce::String& pA, const juce::String& cA, const juce::String& pB, const juce::String& cB)
    {
        juce::ValueTree data ("parameter_data");
        data.appendChild (juce::ValueTree ("Layer", { { "id", "LayerAInstrument" }, { "path", pA }, { "cpt", cA } }), nullptr);
        data.appendChild (juce::ValueTree ("Layer", { { "id", "LayerBInstrument" }, { "path", pB }, { "cpt", cB } }), nullptr);
        juce::ValueTree p ("patch");
        p.appendChild (data, nullptr);
        return p;
    };

    // As asserted: empty paths count as available, a missing bank beside an expansion bank passes,
    // a missing bank beside the main library bank fails, and a patch with no "parameter_data"
    // fails.
    EXPECT_TRUE (manager.arePatchInstrumentsAvailable (patch ({}, {}, {}, {})));
    EXPECT_TRUE (manager.arePatchInstrumentsAvailable (patch ("E/One", "Exp", "M/Gone", "Gone")));
    EXPECT_FALSE (manager.arePatchInstrumentsAvailable (patch ("Library/Strata/Bass", "Library", "M/Gone", "Gone")));
    EXPECT_TRUE (manager.arePatchInstrumentsAvailable (patch ("Library/Strata/Bass", "Library", "E/One", "Exp")));
    EXPECT_FALSE (manager.arePatchInstrumentsAvailable (juce::ValueTree ("patch")));
}

TEST_F (BankLibrary, ArchivesOutliveRescansAndANewLibraryIsPublishedOnTheMessageThread)
{
    juce::ValueTree expansion ("archive");
    juce::Array<juce::ValueTree> nodes;
    for (int i = 0; i < 60; ++i)
    {
        const auto stem = "Exp" + juce::String (i).paddedLeft ('0', 2);
        // Every other archive is enciphered, so the scan handles both kinds.
        writeArchive (root.libraryFolder().getChildFile (stem + ".cpt2"), { stem + "/Bank" }, i % 2 == 0);
        nodes.add (archiveNode (stem, { entry (stem + "/Bank") }));
    }
    juce::ValueTree catalogue ("BankCatalogue");
    for (auto& n : nodes)
        catalogue.appendChild (n, nullptr);
    writeCatalogue (catalogue);

    Lyrn2_BankManager manager (folders(), undo);
    ASSERT_EQ (manager.getLibrary().getNumChildren(), 60);

    // A reader taken by a load job stays usable after the library moves on.
    const auto held = manager.getArchive ("Exp00");
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE (manager.isPathAvailable ("Exp" + juce::String (i).paddedLeft ('0', 2) + "/Bank")) << i;

    root.libraryFolder().getChildFile ("Exp59.cpt2").deleteFile();
    // Flushes the construction's queued notification before the listener is attached, so the count
    // below covers only the rebuild.
    lyrntest::pumpMessages();
    RecordingListener listener;
    manager.addListener (&listener);
    // The rebuild runs off the message thread; joining before the checks makes its lookup changes
    // visible, while the tree update still waits in the queue.
    std::thread rebuild ([&] { manager.init(); });
    rebuild.join();

    // Lookups see the new scan at once; the GUI's tree only after the message thread ran.
    EXPECT_FALSE (manager.isPathAvailable ("Exp59/Bank"));
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 60);
    lyrntest::pumpMessages();
    EXPECT_EQ (manager.getLibrary().getNumChildren(), 59);
    EXPECT_EQ (listener.libraryChanges, 1);
    EXPECT_EQ (held->loadEntry ("Exp00/Bank/01_x_C.aif").getSize(), 16u);
    manager.removeListener (&listener);
}
