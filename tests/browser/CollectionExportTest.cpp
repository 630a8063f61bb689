/*
 * Tests the collection export, import and delete helpers against the patch library of a processor
 * that the fixture builds. Exports go to a Desktop folder under the temporary root. Each is read
 * back to check its root's properties and children, and failures are checked through the patch
 * manager's error channel. Import results and delete leftovers are checked only as the alert
 * titles and messages the helpers build from result codes and file lists.
 */
#include "browser/KvJuce_UPB_CollectionAlerts.h"
#include "browser/KvJuce_UPB_CollectionFile.h"
#include "library/Lyrn2_MDL_Manager.h"
#include "library/PatchFixture.h"

namespace
{
using File = KvJuce_UPB_CollectionFile;

// Gives each test its own processor and short accessors into its patch manager. desktop only names
// a folder under the temporary root, which tests create, clear or block as they need.
class CollectionExport : public lyrntest::PatchFixture
{
protected:
    KvJuce_UniversalPatchManager& manager() { return processor->getPatchManager(); }
    juce::ValueTree& library() { return manager().getLibraryTree(); }
    corvane::ErrorChannel& errors() { return manager().getErrorChannel(); }
    juce::File desktop() { return root.folder.getChildFile ("Desktop"); }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
};

// Lists a tree's property names in their stored order, so that joining them checks both which
// properties an exported root has and their order.
juce::StringArray propertyNames (const juce::ValueTree& tree)
{
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());
    return names;
}
} // namespace

TEST_F (CollectionExport, WritesTheChosenBaseNameWithTheCollectionExtension)
{
    EXPECT_EQ (juce::String (File::fileExtension), ".lyr4Col");
    // The two Voices entry names in library order; each exported child is compared with them by
    // index.
    const auto voices = File::entryNames (library(), "Voices");
    ASSERT_EQ (voices.size(), 2);

    // The chosen extension is replaced: "Strings.backup" becomes "Strings.lyr4Col" and a bare name
    // gains it. A name already ending in it is kept, so its inner dot stays and the collection
    // name is "My.Strings".
    struct Case { const char* chosen; const char* written; const char* name; };
    const Case cases[] = {
        { "Strings.backup", "Strings.lyr4Col", "Strings" },
        { "Strings", "Strings.lyr4Col", "Strings" },
        { "My.Strings.lyr4Col", "My.Strings.lyr4Col", "My.Strings" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        // Cleared for each case, so the single-file count below sees only this case's export.
        desktop().deleteRecursively();
        const auto written = File::exportToChosenFile (library(), "Voices", desktop().getChildFile (c.chosen), &errors());
        EXPECT_EQ (written, desktop().getChildFile (c.written));
        EXPECT_EQ (desktop().findChildFiles (juce::File::findFiles, false).size(), 1); // nothing else, no chosen file

        const auto collection = File::read (written);
        EXPECT_EQ (propertyNames (collection).joinIntoString (","), "name,instrument");
        EXPECT_EQ (collection["name"].toString(), c.name);
        EXPECT_EQ (collection["instrument"].toString(), "Lyrn IV");
        ASSERT_EQ (collection.getNumChildren(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ (collection.getChild (i).getChildWithName ("metadata")["name"].toString(), voices[i]);
    }

    // A collection whose patch files have all gone: the root alone.
    for (const auto& name : voices)
        juce::File (library().getChildWithProperty ("name", name)["path"].toString()).deleteFile();
    // With every patch file deleted, the export still writes a file, which reads back as a
    // childless root and reports no error.
    const auto empty = File::read (File::exportToChosenFile (library(), "Voices", desktop().getChildFile ("Gone"), &errors()));
    EXPECT_EQ (propertyNames (empty).joinIntoString (","), "name,instrument");
    EXPECT_EQ (empty.getNumChildren(), 0);
    EXPECT_TRUE (errors().getMessages().isEmpty());
}

TEST_F (CollectionExport, AFailedWriteIsReportedOnceAndLeavesNoFile)
{
    // A plain file where the chosen file's folder should be makes the target unreachable.
    const auto inTheWay = desktop().getChildFile ("Not A Folder");
    desktop().createDirectory();
    inTheWay.replaceWithText ("a file where the folder should be");

    const auto chosen = inTheWay.getChildFile ("Strings.backup");
    // The failure returns an empty File. Its single message names the target with the collection
    // extension, not the chosen "Strings.backup".
    EXPECT_EQ (File::exportToChosenFile (library(), "Voices", chosen, &errors()), juce::File());
    EXPECT_EQ (errors().getMessages(),
               juce::StringArray ("The collection could not be exported to " + inTheWay.getChildFile ("Strings.lyr4Col").getFullPathName() + "."));
    // The only entry left below Desktop is the blocking file itself, so nothing partial was
    // written.
    EXPECT_EQ (desktop().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1);
}

TEST_F (CollectionExport, AnEarlierExtensionStillImportsAndEmptyCollectionsAreNotListed)
{
    userFolder().createDirectory();
    const auto voices = File::entryNames (library(), "Voices");
    // The capital-L spelling is the earlier extension; the import pattern accepts both spellings
    // as well as .cpt2.
    const auto earlier = desktop().getChildFile ("Voices.Lyr4Col");
    ASSERT_TRUE (File::exportCollection (library(), "Voices", earlier));
    // The originals are deleted first, so the import must bring both patches back, as the count of
    // 2 below expects.
    manager().getLibrary().deletePatches (voices, false);

    int imported = 0, invalid = 0, duplicates = 0;
    EXPECT_EQ (manager().getLibrary().importCollection (earlier, imported, invalid, duplicates), KvJuce_UPB_MDL_Manager::noError);
    EXPECT_EQ (imported, 2);
    EXPECT_EQ (juce::String (File::importPattern), "*.lyr4Col;*.Lyr4Col;*.cpt2");

    // The export list: each collection once, in library order, none for an
    // entry without one.
    juce::ValueTree lib ("MD_LIB");
    // Each entry gets a fresh Uuid name. Entries with an empty collection or none at all add no
    // name, and the repeated B keeps its first place, which gives B,A,C.
    for (const auto* collection : { "B", "", "A", "B", "C" })
        lib.appendChild (juce::ValueTree ("Patch", { { "name", juce::Uuid().toString() }, { "collection", collection } }), nullptr);
    lib.appendChild (juce::ValueTree ("Patch", { { "name", "no collection at all" } }), nullptr);
    EXPECT_EQ (File::collectionNames (lib).joinIntoString (","), "B,A,C");
}

TEST_F (CollectionExport, EachImportFailureGivesOneAlert)
{
    using Alerts = KvJuce_UPB_CollectionAlerts;
    const auto other = desktop().getChildFile ("Other.lyr4Col");
    // For this file, result 1 names the instrument read from it, and result 4 names its
    // collection, Strings, not the file name Other. For the archive, which is never created,
    // result 4 gives its base name, Dusk_Tapes.
    File::write (juce::ValueTree (File::collectionType, { { "name", "Strings" }, { "instrument", "Another Synth" } }), other);
    const auto archive = desktop().getChildFile ("Dusk_Tapes.cpt2");

    // reported cases expect no alert, and result 0 gives none either. Result 6 is the only one
    // titled ERROR rather than WARNING.
    struct Case { int result; juce::File file; bool reported; const char* title; juce::String message; };
    const Case cases[] = {
        { 1, other, false, "WARNING", "The imported file belongs to a different instrument: Another Synth" },
        { 2, other, false, "WARNING", "The imported file is corrupted and cannot be read." },
        { 3, other, false, "WARNING", "Could not place the imported patches in User Directory.\n"
                                      "Please add a valid User Directory location and re-attempt the import." },
        { 4, other, false, "WARNING", "A collection already exists with the name: Strings\nTo avoid overwriting patches, "
                                      "please rename or remove the existing collection and try importing again." },
        { 4, archive, false, "WARNING", "A collection already exists with the name: Dusk_Tapes\nTo avoid overwriting patches, "
                                        "please rename or remove the existing collection and try importing again." },
        { 6, archive, false, "ERROR", "There was a problem importing the file.\nPlease try again and contact support if the problem persists." },
        // What the library reported itself is the one alert.
        { 6, archive, true, nullptr, {} },
        { 4, archive, true, nullptr, {} },
        { 0, other, false, nullptr, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.result) + " " + c.file.getFileName() + (c.reported ? " reported" : ""));
        const auto alert = Alerts::forImportResult (c.result, c.file, c.reported);
        // An alert is expected exactly when the case has a title, so a missing or extra alert
        // fails here before its fields are read.
        ASSERT_EQ (alert.has_value(), c.title != nullptr);
        if (alert)
        {
            EXPECT_EQ (alert->title, c.title);
            EXPECT_EQ (alert->message, c.message);
        }
    }

    // noSelection has its own message, and an unknown code such as 7 gives no alert.
    EXPECT_EQ (Alerts::forCode (Alerts::noSelection, {}, {})->message, "Please select a collection from the list.");
    EXPECT_FALSE (Alerts::forCode (7, {}, {}).has_value());
}

// What a collection delete leaves on disk: of the files given, those that are
// still there and hold a patch of that collection; the alert lists five.
TEST_F (CollectionExport, TheFilesADeleteLeavesAreThoseOfTheCollectionStillOnDisk)
{
    // Copies of the first library patch serve as valid patch files, with the collection property
    // rewritten for each file.
    const auto factoryPatch = readPatch (juce::File (library().getChild (0)["path"].toString()));
    ASSERT_TRUE (factoryPatch.isValid());
    const auto folder = desktop().getChildFile ("Added");
    ASSERT_TRUE (folder.createDirectory());

    const auto patchOf = [&] (const juce::String& collection, const juce::String& stem)
    {
        auto patch = factoryPatch.createCopy();
        patch.getChildWithName ("metadata").setProperty ("collection", collection, nullptr);
        const auto file = folder.getChildFile (stem + ".xml");
        EXPECT_TRUE (file.replaceWithText (patch.toXmlString()));
        return file.getFullPathName();
    };

    // expected holds the six Pads files in creation order. After them, paths adds a Leads patch, a
    // missing file, a bare relative name, a broken XML file and the folder itself, none of which
    // may be returned.
    std::vector<juce::String> paths;
    juce::StringArray expected;

    for (int i = 0; i < 6; ++i)
        expected.add (patchOf ("Pads", "Pad " + juce::String (i)));

    paths.assign (expected.begin(), expected.end());
    paths.push_back (patchOf ("Leads", "Lead"));
    paths.push_back (folder.getChildFile ("Gone.xml").getFullPathName());
    paths.push_back ("Pad 0.xml");
    ASSERT_TRUE (folder.getChildFile ("Broken.xml").replaceWithText ("<patch"));
    paths.push_back (folder.getChildFile ("Broken.xml").getFullPathName());
    paths.push_back (folder.getFullPathName());

    // Only the six Pads files come back, in their given order, and a collection with no files
    // gives an empty list.
    EXPECT_EQ (File::filesOfCollection (paths, "Pads"), expected);
    EXPECT_EQ (File::filesOfCollection (paths, "Strings"), juce::StringArray());

    // The message counts all six files but lists five: it ends with the fifth path, expected[4],
    // then an ellipsis, and leaves out the sixth.
    const auto alert = KvJuce_UPB_CollectionAlerts::filesLeftAfterDelete ("Pads", expected);
    EXPECT_EQ (alert.title, "WARNING");
    EXPECT_TRUE (alert.message.startsWith ("6 file(s) of the collection \"Pads\" stay on disk")) << alert.message;
    EXPECT_TRUE (alert.message.endsWith ("\n" + expected[4] + "\n...")) << alert.message;
    EXPECT_FALSE (alert.message.contains (expected[5]));
}
