// Quick save over the current patch's file, and the favourite hearts, through
// the patch browser shell.

#include "editor/ErrorAlertDisplay.h"
#include "editor/Lyrn2_Parameter_Display.h"
#include "browser/gui/PatchListboxRowComponent.h"
#include "tests/gui/browser/PatchBrowserFixture.h"
#include "tests/support/FailingWrites.h"

#include <map>

// Adds two user patches to the browser fixture; the tests start with "My Pad", the second one
// saved, as the current patch.
struct QuickSaveFixture : lyrntest::PatchBrowserFixture
{
    QuickSaveFixture()
    {
        // The user folder has to exist before the saves below write into it.
        userFolder().createDirectory();
        saveUserPatch ("Other");
        saveUserPatch ("My Pad");
    }

    void saveUserPatch (const juce::String& name)
    {
        // The saved name comes from the save panel's state; a false return from the save stops
        // this helper at the assertion.
        savePanel().state.setProperty ("name", name, nullptr);
        ASSERT_TRUE (browser->savePatchAndRefresh (userFolder().getFullPathName()));
        // Pumping lets the save's later work land before the next step.
        lyrntest::pumpMessages();
    }

    static juce::File patchFile (const juce::String& name) { return userFolder().getChildFile (name + ".xml"); }

    // The "state" property of this child decides whether quick save asks before overwriting.
    juce::ValueTree confirmation() { return manager().getUPBProps()->getChildWithName ("QsConfimationState"); }
    void asking (bool ask) { confirmation().setProperty ("state", ask, nullptr); }

    /** A knob turned, so that a save shows in the file. */
    void turnTune (float normalised)
    {
        // The value is normalised, 0 to 1; each caller moves it so that a save changes the file's
        // text.
        processor->getValueTreeState().getParameter ("LayerATune")->setValueNotifyingHost (normalised);
    }

    // Returns an invalid tree when no library entry has that name.
    juce::ValueTree listed (const juce::String& name) { return manager().getLibraryTree().getChildWithProperty ("name", name); }

    // Collects names recursively and sorts them case-sensitively, so "My Pad.xml" comes before
    // "Other.xml", matching the literal arrays the tests compare against.
    static juce::StringArray fileNames (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    // Maps full path to text, so a whole folder can be compared byte for byte across a reopen.
    static std::map<juce::String, juce::String> contents (const juce::File& folder)
    {
        std::map<juce::String, juce::String> texts;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true))
            texts[f.getFullPathName()] = f.loadFileAsString();
        return texts;
    }

    /** Routes the error channel into the browser's alerts, as the editor does. */
    std::unique_ptr<corvane::gui::ErrorAlertDisplay> errorAlerts = std::make_unique<corvane::gui::ErrorAlertDisplay> (
        manager().getErrorChannel(), [this] (const juce::String& message)
        {
            // Manager errors show as ERROR alerts in the browser's own alert manager, where
            // numPanels and newestAlert look for them.
            browser->getAlertManager().createAndShowAlert ({}, "ERROR", message, "OK", "", "", false, false);
        });
};

using QuickSave = QuickSaveFixture;

TEST_F (QuickSave, TheChecksComeInOrderAndTheQuestionsAnswersDoWhatTheySay)
{
    const auto path = patchFile ("My Pad").getFullPathName();
    const juce::String mismatch = "Could not find file to overwrite.\nIf you want to create a new patch, press Save without the "
                                  "Ctrl key.\nThe current patch 'My Pad.xml' does not match ";
    const juce::String question = "This action will overwrite the currently selected patch. Do you want to continue?\n"
                                  "Select OK & Hide to not show this message again when this plugin is reopened.";
    enum Setup { none, openAlert, fileGone, otherName, emptyName };

    // One quick-save scenario: its setup, whether asking is on, how many presses, the one alert
    // expected, the button pressed, whether the file changed and the asking state after.
    struct Row
    {
        const char* what;
        Setup setup;
        bool ask;
        int presses;
        juce::String message; // the one alert the presses show; empty: none
        int answer;           // the button pressed; -1: none
        bool saved, askAfter;
    };

    // Each problem row expects its alert and no write. The plain rows check each answer of the
    // question, a double press and the not-asking path. OK & Hide is the only answer that clears
    // asking.
    const Row rows[] = {
        { "an open alert ignores the press", openAlert, true, 1, "busy", -1, false, true },
        { "no file to overwrite", fileGone, true, 1, "'" + path + "'\nFile not found", 0, false, true },
        { "another name in the panel", otherName, true, 1, mismatch + "'Pad'", 0, false, true },
        { "an emptied name shows as a space", emptyName, true, 1, mismatch + "' '", 0, false, true },
        { "OK saves", none, true, 1, question, 0, true, true },
        { "Cancel writes nothing", none, true, 1, question, 2, false, true },
        { "two quick presses give one question", none, true, 2, question, 0, true, true },
        { "OK & Hide stores its answer, then saves", none, true, 1, question, 1, true, false },
        { "not asking saves at once", none, false, 1, {}, -1, true, false },
    };

    // Holds the current patch's file in the fileGone row; it is moved back afterwards.
    const auto aside = root.folder.getChildFile ("aside.xml");
    // Raised by 0.05 each row (0.15, 0.2, ...), so each row's save changes the stored value.
    float tune = 0.1f;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        asking (row.ask);
        // The name is reset each row because the otherName and emptyName rows change it.
        savePanel().state.setProperty ("name", "My Pad", nullptr);
        turnTune (tune += 0.05f);
        const auto before = patchFile ("My Pad").loadFileAsString();

        // An alert already open makes the press do nothing, so only "busy" shows.
        if (row.setup == openAlert)
            browser->getAlertManager().createAndShowAlert ({}, "WARNING", "busy", "OK", "", "", false, false);
        else if (row.setup == otherName || row.setup == emptyName)
            savePanel().state.setProperty ("name", row.setup == otherName ? "Pad" : "", nullptr);

        if (row.setup == fileGone)
        {
            ASSERT_TRUE (patchFile ("My Pad").moveFileTo (aside));
        }

        // Two presses before any message is pumped must still give only one question.
        for (int i = 0; i < row.presses; ++i)
            browser->doQuickSave();

        lyrntest::pumpMessages();

        if (row.message.isEmpty())
        {
            EXPECT_EQ (numPanels(), 0);
        }
        else
        {
            // Every expected message, the errors included, comes in one WARNING alert.
            ASSERT_EQ (numPanels(), 1);
            EXPECT_EQ (newestAlert()->getTitle(), "WARNING");
            EXPECT_EQ (newestAlert()->getMessage(), row.message);
        }

        // The openAlert row has no answer of its own, but its busy alert is closed with button 0
        // so the next row starts with no panel.
        if (row.answer >= 0)
            press (*newestAlert(), row.answer);
        else if (row.setup == openAlert)
            press (*newestAlert(), 0);

        EXPECT_EQ (numPanels(), 0);
        EXPECT_EQ ((bool) confirmation()["state"], row.askAfter);

        if (row.setup == fileGone)
        {
            EXPECT_FALSE (patchFile ("My Pad").exists()) << "nothing written";
            ASSERT_TRUE (aside.moveFileTo (patchFile ("My Pad")));
        }
        else
        {
            // The file changes exactly when the row expects a save.
            EXPECT_EQ (patchFile ("My Pad").loadFileAsString() != before, row.saved);
        }

        // No row may add or remove a file in the user folder.
        EXPECT_EQ (fileNames (userFolder()), juce::StringArray ({ "My Pad.xml", "Other.xml" }));
    }

    // Hidden: the next press saves without a word.
    turnTune (0.9f);
    // The last row left asking off, so this press must save with no alert.
    const auto before = patchFile ("My Pad").loadFileAsString();
    browser->doQuickSave();
    lyrntest::pumpMessages();
    EXPECT_EQ (numPanels(), 0);
    EXPECT_NE (patchFile ("My Pad").loadFileAsString(), before);
}

TEST_F (QuickSave, TheBottomBarsQuickSaveOverwritesTheCurrentFileAndTheReadOutSaysSo)
{
    // The read-out's name label is where the bottom bar's save reports itself.
    Lyrn2_Parameter_Display readOut (processor->getValueTreeState());
    readOut.setSize (650, 50);
    lyrntest::pumpMessages();
    // Asking is off, so the click saves at once.
    asking (false);
    const auto factoryBefore = fileNames (factoryFolder());

    turnTune (0.8f);
    const auto tune = processor->getValueTreeState().getParameter ("LayerATune")->getValue();
    // The flag makes the save button act as quick save rather than a full save.
    bar().saveButton.isQuickSave = true;
    bar().saveButton.triggerClick();
    lyrntest::pumpMessages();

    EXPECT_EQ (numPanels(), 0);
    EXPECT_EQ (readOut.getNameLabel().getText(), "Patch Quick Saved");
    EXPECT_EQ (fileNames (userFolder()), juce::StringArray ({ "My Pad.xml", "Other.xml" }));
    EXPECT_EQ (fileNames (factoryFolder()), factoryBefore);
    // The current patch path still points at the overwritten user file.
    EXPECT_EQ (manager().getCurrentPatchPath(), patchFile ("My Pad").getFullPathName());

    // The file holds the knob: loading it again gives the saved value back.
    turnTune (0.2f);
    // Switching away and back reloads My Pad from its file; pumpUntil waits for the load to
    // finish.
    manager().selectPatchByName ("Other");
    manager().selectPatchByName ("My Pad");
    lyrntest::pumpUntil ([&] { return manager().getCurrentPatchName() == "My Pad"; });
    // The reloaded value must match what was saved, within a small tolerance.
    EXPECT_NEAR (processor->getValueTreeState().getParameter ("LayerATune")->getValue(), tune, 1.0e-4f);
}

TEST_F (QuickSave, AfterAHostRestoresAUserPatchItSavesIntoTheUserFolderAndLeavesTheFactoryAlone)
{
    // The host's state chunk is captured while My Pad is current, and the library is written to
    // disk for the new instance to read.
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    ASSERT_TRUE (manager().getLibrary().saveLibrary());

    // A snapshot of every factory file's text, to prove none is touched.
    const auto factoryBytes = contents (factoryFolder());

    // A fresh instance starts on a factory patch, then the host restores its state.
    errorAlerts.reset();
    // The browser goes before the processor it was built over is replaced.
    browser.reset();
    processor = makeProcessor();
    // The new instance starts on a factory patch; only the restored state brings back My Pad.
    ASSERT_TRUE (manager().getCurrentPatchPath().startsWith (factoryFolder().getFullPathName()));
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    openBrowser();
    asking (false);

    turnTune (0.7f);
    const auto before = patchFile ("My Pad").loadFileAsString();
    browser->doQuickSave();
    lyrntest::pumpMessages();

    EXPECT_EQ (numPanels(), 0);
    EXPECT_NE (patchFile ("My Pad").loadFileAsString(), before);
    EXPECT_EQ (fileNames (userFolder()), juce::StringArray ({ "My Pad.xml", "Other.xml" }));
    // Every factory file keeps its exact text after the restore and the quick save.
    EXPECT_TRUE (contents (factoryFolder()) == factoryBytes) << "the factory folder is byte-identical";
}

// A patch's file need not carry its name: a copy made in a file manager, a
// renamed file, a converted preset ("Pad.xml" holding "Pad (1)"). Quick save
// writes the loaded patch's own file and no other.
TEST_F (QuickSave, WritesTheLoadedPatchsOwnFileNotTheOneNamedAfterIt)
{
    // Copies Other's patch tree, sets its name and its LayerATune value, and writes it under the
    // given file name.
    const auto writeAs = [] (const juce::String& fileName, const juce::String& patchName, float tune)
    {
        auto patch = readPatch (patchFile ("Other"));
        patch.getChildWithName ("metadata").setProperty ("name", patchName, nullptr);
        patch.getChildWithName ("parameter_data").getChildWithProperty ("id", "LayerATune").setProperty ("value", tune, nullptr);
        ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (patch, patchFile (fileName)));
    };

    // "Pad v1.xml" now holds patch "Pad", and "Pad.xml" holds "Pad (1)", so the file named after
    // the patch belongs to another patch.
    writeAs ("Pad v1", "Pad", 1.0f);
    writeAs ("Pad", "Pad (1)", -7.0f);
    // The refresh rescans the user folder in its own thread; waitForRefresh must see it finish
    // before the library lists the two new patches.
    view().refreshTask.launchThread();
    ASSERT_TRUE (waitForRefresh());
    lyrntest::pumpMessages();

    for (const bool ask : { false, true })
    {
        SCOPED_TRACE (ask ? "asked first" : "at once");
        // Selecting "Pad" loads it from "Pad v1.xml", as the next assertion checks.
        manager().selectPatchByName ("Pad");
        lyrntest::pumpMessages();
        ASSERT_EQ (manager().getCurrentPatchPath(), patchFile ("Pad v1").getFullPathName());
        ASSERT_EQ (savePanel().state["name"].toString(), "Pad");

        asking (ask);
        turnTune (ask ? 0.3f : 0.6f);
        // The file stores plain values (writeAs wrote 1 and -7), so the expected value is read as
        // a plain value.
        const auto tune = plainValue (*processor, "LayerATune");
        const auto other = patchFile ("Pad").loadFileAsString();
        browser->doQuickSave();
        lyrntest::pumpMessages();

        if (ask)
        {
            ASSERT_EQ (numPanels(), 1);
            press (*newestAlert(), 0);
        }

        EXPECT_EQ (numPanels(), 0);
        // The file that merely carries the patch's name keeps its exact text.
        EXPECT_EQ (patchFile ("Pad").loadFileAsString(), other) << "the file named after the patch is another's";
        const auto saved = readPatch (patchFile ("Pad v1"));
        EXPECT_EQ (saved.getChildWithName ("metadata")["name"].toString(), "Pad");
        EXPECT_NEAR ((float) saved.getChildWithName ("parameter_data").getChildWithProperty ("id", "LayerATune")["value"], tune, 1.0e-4f);
        // Both library entries keep their own paths after the save.
        EXPECT_EQ (listed ("Pad")["path"].toString(), patchFile ("Pad v1").getFullPathName());
        EXPECT_EQ (listed ("Pad (1)")["path"].toString(), patchFile ("Pad").getFullPathName());
        EXPECT_EQ (manager().getCurrentPatchPath(), patchFile ("Pad v1").getFullPathName());
        EXPECT_EQ (fileNames (userFolder()), juce::StringArray ({ "My Pad.xml", "Other.xml", "Pad v1.xml", "Pad.xml" }));
    }
}

//==============================================================================
struct Favourites : QuickSaveFixture
{
    // Scrolls first so the row has a component; getComponentForRowNumber returns null for rows off
    // screen.
    PatchListboxRowComponent* rowOf (const juce::String& name)
    {
        auto& list = view().patchList;
        const auto index = list.indexOfRow (name);
        list.scrollToEnsureRowIsOnscreen (index);
        return dynamic_cast<PatchListboxRowComponent*> (list.getComponentForRowNumber (index));
    }

    /** The entries of the browser that carry the patch's flag: the library's, then the filtered sets'. */
    std::vector<juce::ValueTree> flagTrees (const juce::String& name)
    {
        // The library entry comes first, then one entry per tag column. A column that lacks the
        // patch yields an invalid tree, which the caller's isValid check catches.
        std::vector<juce::ValueTree> trees { listed (name) };
        for (int column = 0; column < KvJuce_UPB_LibraryFilter::numTagColumns; ++column)
        {
            juce::ValueTree found;
            for (const auto& entry : view().getFiltered ((KvJuce_UPB_LibraryFilter::Column) column))
                if (entry["name"].toString() == name)
                    found = entry;
            trees.push_back (found);
        }
        return trees;
    }

    /** The heart's click, as the user makes it. */
    void clickHeart (const juce::String& name)
    {
        auto* row = rowOf (name);
        ASSERT_NE (row, nullptr);
        row->getHeart().triggerClick();
        lyrntest::pumpMessages();
    }

    /** The header's button: it marks the current patch, then asks the browser. */
    void headerHeart (bool favourite)
    {
        // The current metadata is marked before the browser is asked, in that order.
        manager().getCurrentMetadata().setProperty ("favourite", favourite, nullptr);
        auto entry = listed (manager().getCurrentPatchName());
        browser->setPatchFavState (favourite, entry);
        lyrntest::pumpMessages();
    }
};

TEST_F (Favourites, EveryTreeThatListsThePatchFollowsAndOnlyTheCurrentPatchMarksTheCurrentPatch)
{
    enum Via { rowHeart, header };
    struct Row
    {
        const char* what;
        Via via;
        const char* patch;
        bool favourite;
    };

    const Row rows[] = {
        { "the header's heart on", header, "My Pad", true },
        { "the current patch's row off", rowHeart, "My Pad", false },
        { "another patch's row on", rowHeart, "Other", true },
        { "another patch's row off", rowHeart, "Other", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Only My Pad is current; every other row must name Other.
        const bool current = juce::String (row.patch) == manager().getCurrentPatchName();
        ASSERT_TRUE (current || juce::String (row.patch) == "Other");
        // Copies taken before the click show that another patch's heart leaves the current
        // metadata and save panel alone.
        const auto metadata = manager().getCurrentMetadata().createCopy();
        const auto panel = savePanel().state.createCopy();
        const auto file = patchFile (row.patch).loadFileAsString();

        if (row.via == header)
            headerHeart (row.favourite);
        else
            clickHeart (row.patch);

        const auto flag = row.favourite ? 1 : 0;
        const juce::String text = row.favourite ? "1" : "0";
        // The file may differ from before only in the favourite attribute, which flips to the new
        // value.
        EXPECT_EQ (patchFile (row.patch).loadFileAsString(),
                   file.replace (juce::String ("favourite=\"") + (row.favourite ? "0" : "1") + "\"", "favourite=\"" + text + "\""));

        for (const auto& tree : flagTrees (row.patch))
        {
            ASSERT_TRUE (tree.isValid());
            // The flag is stored as an int in every tree, not as a bool.
            EXPECT_TRUE (tree["favourite"].isInt()) << tree.getParent().getType().toString();
            EXPECT_EQ ((int) tree["favourite"], flag) << tree.getParent().getType().toString();
        }

        ASSERT_NE (rowOf (row.patch), nullptr);
        EXPECT_EQ (rowOf (row.patch)->getHeart().getToggleState(), row.favourite);

        // Only for the current patch do its metadata and the save panel take the new flag, as text
        // "1" or "0".
        if (current)
        {
            EXPECT_EQ (manager().getCurrentMetadata()["favourite"].toString(), text);
            EXPECT_EQ (savePanel().state["favourite"].toString(), text);
        }
        else
        {
            EXPECT_TRUE (manager().getCurrentMetadata().isEquivalentTo (metadata));
            EXPECT_TRUE (savePanel().state.isEquivalentTo (panel));
        }

        EXPECT_EQ (numPanels(), 0);
    }
}

TEST_F (Favourites, AFileItCannotRewriteStaysAsItWasAndTheHeartGoesBack)
{
    // The root element is never closed, so the text does not parse.
    const auto notXml = juce::String ("<patch><metadata name=\"Other\" favourite=\"0\"/>");

    struct Row
    {
        const char* what;
        bool deleteFile, breakFile, failWrites;
        int alerts;
    };

    // A deleted file fails without an alert; a parse failure and a failed write each show one
    // alert.
    const Row rows[] = {
        { "a file deleted outside", true, false, false, 0 },
        { "a file that does not parse", false, true, false, 1 },
        { "a write that fails", false, false, true, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);

        // Rows that need failing writes are skipped where they cannot be arranged.
        if (row.failWrites && ! lyrntest::FailingWrites::available())
            continue;

        const auto file = patchFile ("Other");
        const auto good = file.loadFileAsString();

        if (row.deleteFile || row.breakFile)
        {
            ASSERT_TRUE (row.deleteFile ? file.deleteFile() : file.replaceWithText (notXml));
        }

        // Snapshots of the file, the library tree, the library file and the current metadata,
        // which all must come through the failed click unchanged.
        const auto bytes = file.loadFileAsString();
        const auto library = manager().getLibraryTree().createCopy();
        const auto libraryBytes = manager().getLibrary().getLibraryFile().loadFileAsString();
        const auto metadata = manager().getCurrentMetadata().createCopy();
        {
            // Writes fail only within this block, that is during the heart's click.
            std::unique_ptr<lyrntest::FailingWrites> failing;
            if (row.failWrites)
                failing = std::make_unique<lyrntest::FailingWrites>();
            clickHeart ("Other");
        }

        EXPECT_EQ (file.existsAsFile(), ! row.deleteFile);
        EXPECT_EQ (file.loadFileAsString(), bytes);
        EXPECT_TRUE (manager().getLibraryTree().isEquivalentTo (library));
        EXPECT_EQ (manager().getLibrary().getLibraryFile().loadFileAsString(), libraryBytes);
        EXPECT_TRUE (manager().getCurrentMetadata().isEquivalentTo (metadata));
        ASSERT_NE (rowOf ("Other"), nullptr);
        // Other was stored unflagged, so after the failure its heart shows off again.
        EXPECT_FALSE (rowOf ("Other")->getHeart().getToggleState()) << "the heart shows the stored flag";
        EXPECT_EQ (numPanels(), row.alerts);

        if (row.alerts > 0)
        {
            EXPECT_EQ (newestAlert()->getTitle(), "ERROR");
            press (*newestAlert(), 0);
        }

        // Restoring the saved text gives the next row a whole, parseable file.
        ASSERT_TRUE (file.replaceWithText (good));
    }
}
