/*
 * Tests the save panel (KvJuce_UPB_Saving) against a small library tree built here: its tag
 * pickers and state tree, filling from a selected patch, checks on new tags, keyboard focus order,
 * folder choice, author list, layout and text placement. The SavePanel fixture clears the patch
 * manager's library and adds five Patch entries. It appends a default save-panel state to the
 * shared GUI properties, builds the panel inside an owner component and pumps messages so queued
 * updates settle before each test. Helpers read the panel's state tree and click picker rows by
 * their text. DisplaySavePanel reuses the fixture to type real keys on a display and skips when
 * there is none.
 */
#include "browser/KvJuce_UPB_SavePanelState.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/KvJuce_UPB_Saving.h"
#include "core/Lyrn2AudioProcessor.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/gui/support/ListClicks.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScriptedFileChooser.h"

#include <gtest/gtest.h>

/** The save panel at 1000 x 600 over a small library: two collections, types
    with a gap in their numbering, two authors in User and one factory patch
    by a third. */
class SavePanel : public ::testing::Test
{
protected:
    // Builds the library before the panel exists, so the panel's tag pickers are filled from
    // exactly these five entries.
    SavePanel()
    {
        auto& library = manager().getLibrary().getLibraryTree();
        // Clears whatever the processor loaded, so every row count and author list below depends
        // only on the entries added here.
        library.removeAllChildren (nullptr);
        // Init, Cello and Duo all point at this file in the first listed directory. The author
        // test expects Cello's "Factory Author" to be left out because of it.
        const auto factory = manager().getDirectoryList()[0].getChildFile ("Factory Pad.xml").getFullPathName();
        library.appendChild (juce::ValueTree ("Patch", { { "name", "Init" }, { "collection", "Init" }, { "path", factory } }), nullptr);
        // Air sets types0 and types3 with nothing between them. A selected Air therefore reads
        // back from the state as "Warm,Slow" in key order, while the picker shows "Slow,Warm" in
        // row order.
        library.appendChild (juce::ValueTree ("Patch", { { "name", "Air" }, { "collection", "Strings" }, { "category", "Pads" },
                                                         { "types0", "Warm" }, { "types3", "Slow" }, { "author", "Ann" },
                                                         { "notes", "soft" }, { "macro_label2", "Bloom" }, { "favourite", "1" },
                                                         { "path", "/user/Air.xml" } }), nullptr);
        // Bow brings the Brass collection and the type "Bright", which sorts before "Warm" in the
        // types picker.
        library.appendChild (juce::ValueTree ("Patch", { { "name", "Bow" }, { "collection", "Brass" }, { "types0", "Bright" },
                                                         { "author", "Bo" }, { "path", "/user/Bow.xml" } }), nullptr);
        library.appendChild (juce::ValueTree ("Patch", { { "name", "Cello" }, { "collection", "Strings" }, { "author", "Factory Author" },
                                                         { "path", factory } }), nullptr);
        library.appendChild (juce::ValueTree ("Patch", { { "name", "Duo" }, { "collection", "User" }, { "author", "Ann" },
                                                         { "path", factory } }), nullptr);

        // The default save-panel state is appended before the panel is given guiProperties.
        guiProperties->appendChild (KvJuce_UPB_SavePanelState::createDefault(), nullptr);
        // The panel keeps a reference to *alerts, which is why the destructor resets the panel
        // before the alert manager.
        panel = std::make_unique<KvJuce_UPB_Saving> (manager().getDirectoryList(), guiProperties, manager(), *alerts);
        owner.setLookAndFeel (&lf);
        owner.setSize (1000, 700);
        owner.addAndMakeVisible (*panel);
        panel->setBounds (0, 0, 1000, 600);
        // Runs queued messages so asynchronous picker updates have happened before a test reads
        // rows or selections.
        lyrntest::pumpMessages();
    }

    // Explicit order: the panel goes first, while the alert manager and owner it uses still exist.
    // Then the alerts go, then the owner drops its pointer to lf before lf is destroyed.
    ~SavePanel() override
    {
        panel.reset();
        alerts.reset();
        owner.setLookAndFeel (nullptr);
    }

    Lyrn2_PatchManager& manager() { return processor.getPatchManager(); }
    // The panel's own state tree, which pickers and fields write to and tests read back.
    juce::ValueTree& state() { return panel->state; }

    // Reads key0 to key9 in number order, drops empty values and joins the rest with commas. For
    // example, Air's types0 "Warm" and types3 "Slow" give "Warm,Slow". A key ending in 10 or above
    // is never read.
    juce::String tags (const juce::String& key)
    {
        juce::StringArray values;
        for (int i = 0; i < 10; ++i)
            values.add (state()[juce::Identifier (key + juce::String (i))].toString());
        values.removeEmptyStrings();
        return values.joinIntoString (",");
    }

    // Finds the row by its text in the picker's model and clicks it. With ctrl it adds the ctrl
    // modifier to the left button.
    void click (KvJuce_UPB_EditList& picker, const juce::String& row, bool ctrl = false)
    {
        const auto index = picker.getModel().indexOf (row);
        // In this void helper a failed ASSERT returns from the helper only, so the calling test
        // goes on and later checks report the effect.
        ASSERT_GE (index, 0) << row;
        lyrntest::ListClicks::click (picker, index, ctrl ? juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier
                                                          : juce::ModifierKeys::leftButtonModifier);
    }

    // The model's selected texts in row order, not click order.
    static juce::String shown (KvJuce_UPB_EditList& picker) { return picker.getModel().getSelectedTexts().joinIntoString (","); }

    juce::ValueTree entry (const juce::String& name)
    {
        // Returns an invalid tree when no entry has that name.
        return manager().getLibrary().getLibraryTree().getChildWithProperty ("name", name);
    }

    // Members are built in declaration order. The processor and owner exist before alerts is built
    // with &owner, and the panel is created last in the constructor body.
    Lyrn2AudioProcessor processor;
    KvJuce_UPB_LookAndFeel lf { std::make_unique<UPB_StyleSheet>() };
    juce::Component owner;
    std::unique_ptr<KvJuce_UPB_AlertManager> alerts = std::make_unique<KvJuce_UPB_AlertManager> (&owner);
    std::shared_ptr<juce::ValueTree> guiProperties = std::make_shared<juce::ValueTree> ("GUIProperties");
    std::unique_ptr<KvJuce_UPB_Saving> panel;
};

TEST_F (SavePanel, PickersShowTheLibrarysTagsAndWriteTheState)
{
    // NO TAG, Brass, Strings, User: "Init" is no tag.
    EXPECT_EQ (panel->collectionPicker.getModel().rows.getNumChildren(), 4);
    // Rows are "NO TAG", then the library's types sorted: Bright, Slow, Warm. So row 3 is Warm.
    EXPECT_EQ (panel->typesPicker.getRowText (3), "Warm");
    EXPECT_EQ (shown (panel->collectionPicker), "NO TAG");
    EXPECT_EQ (panel->nameField.getText(), "Untitled");

    auto& p = *panel;
    // Clicks one row, then checks the state. Keys ending in "s" are multi-value and read through
    // tags(); others are a single property.
    const auto step = [&] (KvJuce_UPB_EditList& picker, const juce::String& row, bool ctrl, const juce::String& key, const juce::String& expected)
    {
        SCOPED_TRACE (picker.getName() + " " + row);
        click (picker, row, ctrl);
        EXPECT_EQ (key.endsWith ("s") ? tags (key) : state()[juce::Identifier (key)].toString(), expected);
    };

    step (p.collectionPicker, "Strings", false, "collection", "Strings");
    // In the collection picker, "NO TAG" writes "Init" to the state, not an empty string. In the
    // category picker it writes empty.
    step (p.collectionPicker, "NO TAG", false, "collection", "Init");
    step (p.categoryPicker, "Pads", false, "category", "Pads");
    step (p.categoryPicker, "NO TAG", false, "category", "");
    step (p.typesPicker, "Warm", false, "types", "Warm");
    // A plain click in the types picker adds to the selection instead of replacing it, and the
    // state lists the tags in row order.
    step (p.typesPicker, "Bright", false, "types", "Bright,Warm");
    // Clicking a chosen tag again removes it.
    step (p.typesPicker, "Warm", false, "types", "Bright");
    // "NO TAG" empties every types key at once.
    step (p.typesPicker, "NO TAG", false, "types", "");
    step (p.timbresPicker, "NO TAG", false, "timbres", "");

    // A rebuild keeps what was chosen, in the pickers and in the state.
    click (p.typesPicker, "Slow");
    click (p.collectionPicker, "Brass");
    // The choices are made just before the rebuild, so the checks show they survive it.
    p.rebuildTagPickers();
    lyrntest::pumpMessages();
    EXPECT_EQ (shown (p.typesPicker), "Slow");
    EXPECT_EQ (shown (p.collectionPicker), "Brass");
    EXPECT_EQ (tags ("types"), "Slow");
    EXPECT_EQ (state()["collection"].toString(), "Brass");
}

// A rebuild of the pickers keeps the types and timbres the panel holds (with
// "NO TAG" switched on first, it would empty them), a new tag that sorts
// before the chosen ones keeps them chosen (the selection follows its rows,
// not their old places), and a library tag named "NO TAG" is no second row.
TEST_F (SavePanel, ARebuildKeepsTheTypesAndTimbresAndNoTagIsOneRow)
{
    // Echo adds a types tag literally named "NO TAG" and two timbres. Before it, no patch had
    // timbres, so that picker held only "NO TAG".
    auto& library = manager().getLibrary().getLibraryTree();
    library.appendChild (juce::ValueTree ("Patch", { { "name", "Echo" }, { "collection", "User" }, { "types0", "NO TAG" },
                                                     { "timbres0", "Dark" }, { "timbres1", "Wide" }, { "path", "/user/Echo.xml" } }), nullptr);
    auto& p = *panel;
    // Without this rebuild the pickers would not show Echo's tags.
    p.rebuildTagPickers();
    lyrntest::pumpMessages();

    for (auto* picker : { &p.typesPicker, &p.timbresPicker })
    {
        juce::StringArray rows;
        for (int i = 0; i < picker->getNumRows(); ++i)
            rows.add (picker->getRowText (i));
        EXPECT_EQ (rows.indexOf ("NO TAG"), 0);
        // Searching from index 1 finds no second "NO TAG": the library tag merges into the
        // built-in row.
        EXPECT_EQ (rows.indexOf ("NO TAG", false, 1), -1) << rows.joinIntoString (",");
    }

    click (p.typesPicker, "Warm");
    click (p.typesPicker, "Slow");
    click (p.timbresPicker, "Wide");
    // Warm was clicked before Slow, yet the state holds "Slow,Warm": it follows row order.
    ASSERT_EQ (tags ("types"), "Slow,Warm");
    ASSERT_EQ (tags ("timbres"), "Wide");

    // Two rebuilds in a row, so a selection that survived one is shown to survive the next as
    // well.
    for (int rebuild = 0; rebuild < 2; ++rebuild)
    {
        p.rebuildTagPickers();
        lyrntest::pumpMessages();
        EXPECT_EQ (tags ("types"), "Slow,Warm");
        EXPECT_EQ (tags ("timbres"), "Wide");
        EXPECT_EQ (shown (p.typesPicker), "Slow,Warm");
        EXPECT_EQ (shown (p.timbresPicker), "Wide");
    }

    // "Airy" sorts first, "Deep" between: both join what was chosen.
    for (auto [k, text] : { std::pair { 2, "Airy" }, std::pair { 3, "Deep" } })
    {
        p.addNew[k].bar.setText (text, true);
        // The return-key handler is called directly, as pressing Return in the bar would.
        p.textEditorReturnKeyPressed (p.addNew[k].bar);
        lyrntest::pumpMessages();
    }

    EXPECT_EQ (tags ("types"), "Airy,Slow,Warm");
    EXPECT_EQ (tags ("timbres"), "Deep,Wide");
    EXPECT_EQ (shown (p.typesPicker), "Airy,Slow,Warm");
    EXPECT_EQ (shown (p.timbresPicker), "Deep,Wide");
}

TEST_F (SavePanel, ASelectedPatchFillsThePanelAndInitOnlyClears)
{
    auto air = entry ("Air");
    air.setProperty ("selected", true, nullptr);
    // The entry is marked selected before patchSelected is called, as the Init case below does
    // too.
    panel->patchSelected (air);

    EXPECT_EQ (panel->nameField.getText(), "Air");
    EXPECT_EQ (panel->authorField.getText(), "Ann");
    EXPECT_EQ (panel->notesField.getText(), "soft");
    // macroFields are indexed one below the label number: macro_label2 shows in macroFields[1].
    EXPECT_EQ (panel->macroFields[1].getText(), "Bloom");
    EXPECT_EQ (state()["collection"].toString(), "Strings");
    EXPECT_EQ (state()["path"].toString(), "/user/Air.xml");
    EXPECT_EQ (state()["favourite"].toString(), "1");
    EXPECT_EQ (tags ("types"), "Warm,Slow");
    EXPECT_EQ (shown (panel->typesPicker), "Slow,Warm");
    EXPECT_EQ (shown (panel->collectionPicker), "Strings");

    // Editing a field changes the state only, never the library entry.
    panel->nameField.setText ("Air 2", true);
    lyrntest::pumpMessages();
    EXPECT_EQ (state()["name"].toString(), "Air 2");
    // The library entry still reads "Air", so the field is bound to the panel's state and not to
    // the entry.
    EXPECT_EQ (air["name"].toString(), "Air");

    auto init = entry ("Init");
    init.setProperty ("selected", true, nullptr);
    // Selecting Init empties the fields and the types selection.
    panel->patchSelected (init);
    lyrntest::pumpMessages();
    for (auto* field : { &panel->nameField, &panel->authorField, &panel->notesField, &panel->macroFields[1] })
        EXPECT_EQ (field->getText(), "");
    EXPECT_EQ (state()["name"].toString(), "");
    // The path is not replaced: it still holds Air's path from before.
    EXPECT_EQ (state()["path"].toString(), "/user/Air.xml");
    EXPECT_EQ (panel->typesPicker.getNumSelectedRows(), 0);
}

TEST_F (SavePanel, NewTagsAreValidatedKeptAsTypedAndSelected)
{
    // One case: the text typed, whether a warning appears, and the bar text and types state
    // expected afterwards.
    struct Row
    {
        const char* typed;
        bool warns;
        juce::String textAfter, typesAfter;
    };

    // Empty, blank and comma-containing text warn and leave the state alone. " Airy " is accepted
    // with its spaces, clears the bar and is selected. An existing tag warns not at all and
    // changes nothing.
    const Row rows[] = {
        { "", true, "", "" },
        { "   ", true, "   ", "" },
        { "a,b", true, "a,b", "" },
        { " Airy ", false, "", " Airy " },
        { "Warm", false, "Warm", " Airy " }, // exists: nothing added, the text stays
    };

    // The types bar; the rows run in order, so " Airy " is still chosen when "Warm" is tried.
    auto& add = panel->addNew[2];
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String ("\"") + row.typed + "\"");
        add.bar.setText (row.typed, true);
        panel->textEditorReturnKeyPressed (add.bar);
        lyrntest::pumpMessages();

        auto* alert = alerts->getNewestAlert();
        EXPECT_EQ (alert != nullptr, row.warns);
        if (alert != nullptr)
        {
            EXPECT_EQ (alert->getMessage(), "Invalid text, please use valid characters.");
            // Closes the warning through its first button, because the next rows expect no alert
            // to be open.
            alert->getButton (0).triggerClick();
            lyrntest::pumpMessages();
        }

        EXPECT_EQ (add.bar.getText(), row.textAfter);
        EXPECT_EQ (tags ("types"), row.typesAfter);
    }

    // " Airy " is row 1: the leading space sorts it before "Bright", right after "NO TAG".
    EXPECT_EQ (panel->typesPicker.getRowText (1), " Airy ");
}

TEST_F (SavePanel, TabWalksFifteenEntriesAndSkipsThePlusButtons)
{
    auto traverser = panel->createKeyboardFocusTraverser();
    // The 15 entries are the four bars, the four plus buttons, three text fields and four macro
    // fields. The forward walk below reaches 11 of them.
    const auto order = panel->getFocusOrder();
    ASSERT_EQ (order.size(), 15u);

    juce::Array<juce::Component*> forwards;
    // Starts from a component outside the order, so the first step lands on the first entry.
    juce::Component* at = &panel->refreshButton; // not listed: Tab starts at the first entry
    for (int i = 0; i < 12; ++i)
    {
        at = traverser->getNextComponent (at);
        forwards.add (at);
    }

    // Twelve steps over eleven stops: the last step stays on macroFields[3], with no wrap to the
    // start.
    const juce::Array<juce::Component*> expected { &panel->addNew[0].bar, &panel->addNew[1].bar, &panel->addNew[2].bar,
                                                   &panel->addNew[3].bar, &panel->nameField, &panel->authorField,
                                                   &panel->notesField, &panel->macroFields[0], &panel->macroFields[1],
                                                   &panel->macroFields[2], &panel->macroFields[3], &panel->macroFields[3] };
    EXPECT_EQ (forwards, expected);

    // Going backwards, the plus buttons are reached: before nameField comes addNew[3].button.
    EXPECT_EQ (traverser->getPreviousComponent (&panel->nameField), &panel->addNew[3].button);
    EXPECT_EQ (traverser->getPreviousComponent (&panel->addNew[1].button), &panel->addNew[1].bar);
    // From a plus button, forward goes on to the next bar, not to another button.
    EXPECT_EQ (traverser->getNextComponent (&panel->addNew[1].button), &panel->addNew[2].bar);
    // Backwards from the first entry stays put, with no wrap to the end.
    EXPECT_EQ (traverser->getPreviousComponent (&panel->addNew[0].bar), &panel->addNew[0].bar);
}

TEST_F (SavePanel, TheChosenFolderIsStoredAndAuthorsComeFromTheLibrary)
{
    lyrntest::ScriptedFileChooser chooser;
    // While this replacement is alive, the panel's chooser requests get the scripted answer
    // instead of a native dialog.
    NativeBrowserFileChooser::ScopedReplacement replacement (chooser);
    juce::StringArray told;
    panel->onDirectoryChosen = [&told] (juce::String path) { told.add (path); };
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("save-here");
    const auto before = panel->saveLocation;

    // An empty File and the root folder are both refused, and saveLocation is left unchanged.
    for (const auto& answer : { juce::File(), juce::File ("/") })
    {
        chooser.answer (answer);
        panel->chooseDirectory();
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered > 0; }));
        // Reset so the next wait sees only its own answer.
        chooser.answered = 0;
        EXPECT_EQ (panel->saveLocation, before);
    }

    chooser.answer (folder);
    panel->chooseDirectory();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return chooser.answered > 0; }));
    EXPECT_EQ (chooser.lastRequest().title, KvJuce_UPB_Saving::chooserTitle);
    EXPECT_EQ (panel->saveLocation, folder);
    // The callback was told once: the two refused answers did not reach it.
    EXPECT_EQ (told, juce::StringArray (folder.getFullPathName()));
    // The folder is also kept in the manager's UPB properties, under LastDirectorySaved's "state".
    EXPECT_EQ (manager().getUPBProps()->getChildWithName ("LastDirectorySaved")["state"].toString(), folder.getFullPathName());

    // A panel built later starts there.
    KvJuce_UPB_Saving later (manager().getDirectoryList(), guiProperties, manager(), *alerts);
    EXPECT_EQ (later.saveLocation, folder);

    // Each author once, in library order; factory patches outside "User" are left out.
    EXPECT_EQ (panel->collectAuthors(), juce::StringArray ({ "Ann", "Bo" }));
}

TEST_F (SavePanel, LayoutFollowsTheTable)
{
    panel->setBounds (0, 0, 1000, 600);
    // c is one column: 1000 * 0.2 * 0.925 gives 185. The types picker starts at 370 and the white
    // border at 555.
    const int c = (int) (1000.0f * 0.2f * 0.925f);
    EXPECT_EQ (panel->typesPicker.getBounds(), juce::Rectangle<int> (2 * c, 60, c, 480));
    EXPECT_EQ (panel->whiteBorder.getBounds(), juce::Rectangle<int> (3 * c, 60, c, 540));
    EXPECT_EQ (panel->addNew[1].button.getBounds(), juce::Rectangle<int> ((int) (c * 1.8f), 555, 40, 30));
    // The triangle sits 92.5 % across the right-hand area: (1000 - 740) * 0.925 + 740 is 980.5,
    // truncated to 980.
    EXPECT_EQ (panel->authorAutoFill.triangle.getBounds().getPosition(), juce::Point<int> ((int) (0.925f * (1000 - 4 * c) + 4 * c), 180));

    // The fields' inset is 5 % of their height before the layout.
    const auto nameHeight = panel->nameField.getHeight();
    const int d = (int) (0.05f * (float) nameHeight);
    // One pixel more than the current size: JUCE does not lay out again when setBounds gets
    // unchanged bounds.
    panel->setBounds (0, 0, 1000, 601);
    // With c = 185 the field spans x from 740 + d, y from 120 + d, and loses d on each side of its
    // 260 by 60 cell.
    EXPECT_EQ (panel->nameField.getBounds(), juce::Rectangle<int> (4 * c + d, 120 + d, 1000 - 4 * c - 2 * d, 60 - 2 * d));
    // At this size the first macro field gets empty bounds.
    EXPECT_EQ (panel->macroFields[0].getBounds(), juce::Rectangle<int>());
}

// The one-line fields centre their text in their height (it was pinned to
// their tops); the notes, several lines, start at the top.
TEST_F (SavePanel, OneLineFieldsCentreTheirTextAndTheNotesStartAtTheTop)
{
    panel->setBounds (0, 0, 1000, 600);
    panel->nameField.setText ("Air", true);
    panel->authorField.setText ("Ann", true);
    panel->addNew[1].bar.setText ("Warm", true);
    panel->notesField.setText ("Slow", true);

    for (auto* field : { &panel->nameField, &panel->authorField, &panel->addNew[1].bar, &panel->notesField })
    {
        SCOPED_TRACE (field->getText());
        // The box around every character of the field's text.
        const auto text = field->getTextBounds ({ 0, field->getTotalNumChars() }).getBounds();
        ASSERT_FALSE (text.isEmpty());

        if (field == &panel->notesField)
            EXPECT_LT (text.getY(), field->getHeight() / 4);
        else
            EXPECT_NEAR (text.getCentreY(), field->getHeight() / 2, 2);
    }
}

/** The panel in a window of its own, typed into on the display. */
class DisplaySavePanel : public SavePanel
{
};

TEST_F (DisplaySavePanel, TabAndShiftTabTypedOnTheDisplayFollowTheOrder)
{
    // Real keys need a display and xdotool; without a display the test is skipped, not failed.
    if (! lyrntest::DesktopInput::haveDisplay())
        GTEST_SKIP() << "no display";

    owner.setBounds (40, 40, 1000, 700);
    // Puts the owner in a native window so keys typed on the display can reach it.
    owner.addToDesktop (0);
    owner.setVisible (true);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return owner.isShowing(); }));
    auto& first = panel->addNew[0].bar;
    ASSERT_TRUE (lyrntest::DesktopInput::focus (owner)); // the typed keys go where the server's focus is
    first.grabKeyboardFocus();
    // Tab is typed from addNew[0].bar, so the expected list starts at the second bar.
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return first.hasKeyboardFocus (true); }));

    const auto focused = [] (juce::Component& c) { return c.hasKeyboardFocus (true); };
    // The plus buttons are absent: a typed Tab skips them, as the traverser test shows.
    const std::vector<juce::Component*> expected { &panel->addNew[1].bar, &panel->addNew[2].bar, &panel->addNew[3].bar,
                                                   &panel->nameField, &panel->authorField, &panel->notesField,
                                                   &panel->macroFields[0], &panel->macroFields[1], &panel->macroFields[2],
                                                   &panel->macroFields[3] };

    for (auto* next : expected)
    {
        ASSERT_TRUE (lyrntest::DesktopInput::xdotool ({ "key", "Tab" }));
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return focused (*next); })) << next->getName() << " " << panel->getFocusOrder().size();
    }

    panel->nameField.grabKeyboardFocus();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return focused (panel->nameField); }));
    // Shift+Tab from nameField lands on the last plus button, matching getPreviousComponent in the
    // traverser test.
    ASSERT_TRUE (lyrntest::DesktopInput::xdotool ({ "key", "shift+Tab" }));
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return focused (panel->addNew[3].button); }));
    owner.removeFromDesktop();
}
