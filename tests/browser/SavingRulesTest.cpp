// The browser's saving rules without components: the program-change slot
// edits, quick save's order of checks and the tag picker's selection rules.

#include "browser/KvJuce_UPB_ProgramChangeSlots.h"
#include "browser/KvJuce_UPB_QuickSaveCheck.h"
#include "browser/KvJuce_UPB_TagPickerModel.h"
#include "tests/TestFolders.h"

#include <gtest/gtest.h>

namespace
{
using Slots = KvJuce_UPB_ProgramChangeSlots;

// Builds the empty reference state: one child per slot index from makeEmptySlot, under a tree of
// Slots::treeType, so clearAll can be checked against it with isEquivalentTo.
juce::ValueTree makeSlots()
{
    juce::ValueTree slots (Slots::treeType);
    for (int i = 0; i < Slots::numSlots; ++i)
        slots.appendChild (Slots::makeEmptySlot (i), nullptr);
    return slots;
}

// Renders a slot as type, assigned patch and path joined by colons; the type names are one-based,
// so index 127 reads "Slot128:Empty:" when empty.
juce::String slotText (const juce::ValueTree& slots, int slot)
{
    const auto child = slots.getChild (slot);
    return child.getType().toString() + ":" + child["assigned_patch"].toString() + ":" + child["path"].toString();
}

/** Counts what listeners of the slots see. */
struct SlotEvents : juce::ValueTree::Listener
{
    // Counts child insertions and removals only, so a clear that replaces the child is visible
    // while property edits are not.
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++added; }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { ++removed; }
    int added = 0, removed = 0;
};
} // namespace

TEST (ProgramChangeSlots, AssignRunMoveAndClear)
{
    auto slots = makeSlots();
    EXPECT_EQ (slotText (slots, 127), "Slot128:Empty:");

    // A run stops after the last slot: four patches dropped on Slot126 fill three.
    juce::Array<Slots::Assignment> four;
    for (auto* name : { "A", "B", "C", "D" })
        four.add ({ name, "/p/" + juce::String (name) + ".xml" });
    // Only indices 125, 126 and 127 exist from 125 on, so A, B and C land and D is dropped; the
    // child count below stays 128, so no slot is appended for the overflow.
    EXPECT_EQ (Slots::assignRun (slots, 125, four), 3);
    EXPECT_EQ (slotText (slots, 125), "Slot126:A:/p/A.xml");
    EXPECT_EQ (slotText (slots, 127), "Slot128:C:/p/C.xml");
    EXPECT_EQ (slots.getNumChildren(), 128);
    // The range from 120 with count 6 covers 120 to 125 and so reaches A at 125; the next check
    // covers 0 to 124, which is still empty.
    EXPECT_TRUE (Slots::anyAssigned (slots, 120, 6));
    EXPECT_FALSE (Slots::anyAssigned (slots, 0, 125));
    // Index 128 is one past the last slot and is refused without adding a child.
    EXPECT_FALSE (Slots::assign (slots, 128, { "X", "/p/X.xml" }));

    // A move, not a swap: Slot3 to an assigned Slot7 leaves Slot3 empty.
    ASSERT_TRUE (Slots::assign (slots, 2, { "Three", "/p/Three.xml" }));
    ASSERT_TRUE (Slots::assign (slots, 6, { "Seven", "/p/Seven.xml" }));
    EXPECT_TRUE (Slots::move (slots, 2, 6));
    EXPECT_EQ (slotText (slots, 6), "Slot7:Three:/p/Three.xml");
    EXPECT_EQ (slotText (slots, 2), "Slot3:Empty:");
    EXPECT_FALSE (Slots::isAssigned (slots, 2));

    // Onto itself, or to or from nowhere: nothing changes.
    const auto before = slots.createCopy();
    EXPECT_FALSE (Slots::move (slots, 6, 6));
    EXPECT_FALSE (Slots::move (slots, 6, 200));
    EXPECT_FALSE (Slots::move (slots, -1, 6));
    EXPECT_TRUE (slots.isEquivalentTo (before));

    // Clear: a fresh slot at the same place, seen as one removal and one insertion.
    SlotEvents events;
    // The listener goes on after the move, and the assign below changes only properties, so the
    // one removal and one insertion come from clear alone.
    slots.addListener (&events);
    ASSERT_TRUE (Slots::assign (slots, 9, { "Ten", "/p/Ten.xml" }));
    EXPECT_TRUE (Slots::clear (slots, 9));
    EXPECT_EQ (slotText (slots, 9), "Slot10:Empty:");
    EXPECT_EQ (events.removed, 1);
    EXPECT_EQ (events.added, 1);
    slots.removeListener (&events);

    // Equivalence with a fresh tree means every slot, its type name included, is back to the empty
    // form.
    Slots::clearAll (slots);
    EXPECT_TRUE (slots.isEquivalentTo (makeSlots()));
}

TEST (QuickSaveCheck, OrderOfChecks)
{
    lyrntest::TempDataRoot root;
    // Pad.xml is made on disk so its path passes the existence check, while Gone.xml is never
    // created.
    const auto file = root.folder.getChildFile ("Pad.xml");
    file.replaceWithText ("<patch/>");
    const auto missing = root.folder.getChildFile ("Gone.xml").getFullPathName();
    const auto path = file.getFullPathName();

    using Action = KvJuce_UPB_QuickSaveCheck::Action;
    // The message names the current patch's file and then quotes the panel name, so each mismatch
    // row appends its own name and a closing quote.
    const juce::String mismatch = "Could not find file to overwrite.\nIf you want to create a new patch, press Save without the Ctrl key.\n"
                                  "The current patch 'Pad.xml' does not match '";

    struct Row
    {
        const char* what;
        bool alertOpen;
        juce::String path, panelName;
        bool ask;
        Action action;
        juce::String message;
    };

    // The rows fix the order: an open alert wins even over a missing file; a missing file wins
    // even when the names match; "pad" against "Pad" shows the name comparison is case-sensitive;
    // and a mismatch is reported even with the question off, so the ask setting is consulted last.
    const Row rows[] = {
        { "an open alert ignores the press", true, missing, "Other", true, Action::ignore, {} },
        { "no file: its path", false, missing, "Pad", true, Action::warnFileNotFound, "'" + missing + "'\nFile not found" },
        { "no path at all", false, {}, "Pad", true, Action::warnFileNotFound, "''\nFile not found" },
        { "another name", false, path, "pad", true, Action::warnNameMismatch, mismatch + "pad'" },
        { "an emptied name shows as a space", false, path, "", false, Action::warnNameMismatch, mismatch + " '" },
        { "asks while the question is on", false, path, "Pad", true, Action::askFirst,
          "This action will overwrite the currently selected patch. Do you want to continue?\n"
          "Select OK & Hide to not show this message again when this plugin is reopened." },
        { "saves at once when it is off", false, path, "Pad", false, Action::save, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The third argument is the current patch's name, the same for every row; only the panel
        // name varies.
        const auto outcome = KvJuce_UPB_QuickSaveCheck::check (row.alertOpen, row.path, "Pad", row.panelName, row.ask);
        EXPECT_EQ (outcome.action, row.action);
        EXPECT_EQ (outcome.message, row.message);

        // Buttons are checked only for actions that show a dialogue: three real choices when
        // asking, and a lone OK padded with two empty labels for a warning.
        if (row.action == Action::askFirst)
        {
            EXPECT_EQ (outcome.buttons, juce::StringArray ({ "OK", "OK & Hide", "Cancel" }));
        }
        else if (row.action != Action::ignore && row.action != Action::save)
        {
            EXPECT_EQ (outcome.buttons, juce::StringArray ({ "OK", "", "" }));
        }

        // Every row with a message expects the title WARNING, the question included.
        if (row.message.isNotEmpty())
        {
            EXPECT_EQ (outcome.title, "WARNING");
        }
    }
}

namespace
{
/** A library with gaps in the types, an "Init" collection and a repeated tag. */
juce::ValueTree makeTagLibrary()
{
    juce::ValueTree library ("MD_LIB");
    // The Init patch matches the excluded name passed to populate; Pad appears under both types0
    // and types1, and the numbered keys skip indices, so gaps and repeats are both exercised.
    library.appendChild (juce::ValueTree ("Patch", { { "name", "Init" }, { "collection", "Init" }, { "types0", "Init" } }), nullptr);
    library.appendChild (juce::ValueTree ("Patch", { { "name", "A" }, { "collection", "Strings" }, { "types0", "Pad" }, { "types3", "Lead" } }), nullptr);
    library.appendChild (juce::ValueTree ("Patch", { { "name", "B" }, { "collection", "Brass" }, { "types1", "Pad" }, { "types9", "Bass" } }), nullptr);

    // Twelve timbre tags, two more than the ten the selection limit allows.
    for (int i = 0; i < 12; ++i)
        library.appendChild (juce::ValueTree ("Patch", { { "name", "T" + juce::String (i) }, { "timbres0", "Tone" + juce::String (i) } }), nullptr);

    return library;
}

// Reads the "selected" property kept on each row of the model's tree, which is separate from
// getSelection, so tests can see whether the stored flags agree with the selection.
juce::StringArray flaggedRows (const KvJuce_UPB_TagPickerModel& model)
{
    juce::StringArray flagged;
    for (const auto& row : model.rows)
        if ((bool) row["selected"])
            flagged.add (row.getType().toString());
    return flagged;
}
} // namespace

TEST (TagPickerModel, RowsFromTheLibrary)
{
    const auto library = makeTagLibrary();

    struct Row
    {
        const char* picker;
        juce::String key;
        bool numbered;
        juce::StringArray rows;
    };

    // Expected rows start with NO TAG and then the tags in alphabetical order, each once, without
    // Init; a key no patch carries, such as category, yields NO TAG alone.
    const Row rows[] = {
        { "Edit_Col_VT", "collection", false, { "NO TAG", "Brass", "Strings" } },
        { "Edit_Type_VT", "types", true, { "NO TAG", "Bass", "Lead", "Pad" } },
        { "Edit_Cat_VT", "category", false, { "NO TAG" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.picker);
        KvJuce_UPB_TagPickerModel model (row.picker);
        model.populate (library, row.key, row.numbered, { "Init" });
        juce::StringArray texts;
        for (int i = 0; i < model.getNumRows(); ++i)
            texts.add (model.getRowText (i));
        EXPECT_EQ (texts, row.rows);

        // With nothing chosen yet, restoring selects row 0, which is NO TAG.
        model.restoreSelection();
        EXPECT_EQ (model.getSelection(), juce::Array<int> { 0 });
    }
}

TEST (TagPickerModel, SelectionRules)
{
    const auto library = makeTagLibrary();

    struct Click
    {
        juce::String row;
        bool ctrl = false;
    };

    struct Row
    {
        const char* what;
        bool several;
        std::vector<Click> clicks;
        juce::StringArray selected, flagged;
    };

    juce::StringArray tones;
    for (int i = 0; i < 10; ++i)
        tones.add ("Tone" + juce::String (i));

    std::vector<Click> elevenTones;
    for (int i = 0; i < 11; ++i)
        elevenTones.push_back ({ "Tone" + juce::String (i) });

    // Per the rows, NO TAG and any tag exclude each other, and the limit keeps Tone0 to Tone9 when
    // an eleventh is clicked. A second plain click on the only tag leaves the selection empty, but
    // a Ctrl-click removing it brings NO TAG back.
    const Row rows[] = {
        { "a tag replaces NO TAG", true, { { "Tone3" } }, { "Tone3" }, { "Tone3" } },
        { "NO TAG clears every tag", true, { { "Tone3" }, { "Tone5" }, { "NO TAG" } }, { "NO TAG" }, { "NO TAG" } },
        { "an eleventh is refused", true, elevenTones, tones, tones },
        { "Ctrl-clicking the last tag away brings NO TAG back", true, { { "Tone1" }, { "Tone1", true } }, { "NO TAG" }, { "NO TAG" } },
        { "a plain click leaves it empty until the update", true, { { "Tone1" }, { "Tone1" } }, {}, {} },
        { "one choice: the row clicked", false, { { "Tone1" }, { "Tone2", true } }, { "Tone2" }, { "Tone2" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        KvJuce_UPB_TagPickerModel model ("Edit_Timbre_VT");
        // With the limit off, the last row shows a Ctrl-click still replaces the selection with
        // the row clicked.
        model.limitToTen = row.several;
        model.populate (library, "timbres", true, { "Init" });
        model.restoreSelection();

        for (const auto& click : row.clicks)
            model.click (model.indexOf (click.row), click.ctrl);

        EXPECT_EQ (model.getSelectedTexts(), row.selected);
        EXPECT_EQ (flaggedRows (model), row.flagged);

        // Every row must end non-empty, including the plain-click row left empty above.
        model.ensureSelection();
        EXPECT_FALSE (model.getSelection().isEmpty());
    }
}

TEST (TagPickerModel, ASelectionSurvivesARebuildWithoutTouchingTheFlags)
{
    auto library = makeTagLibrary();
    KvJuce_UPB_TagPickerModel model ("Edit_Type_VT");
    model.limitToTen = true;
    model.populate (library, "types", true, { "Init" });
    model.restoreSelection();
    model.click (model.indexOf ("Pad"), false);
    model.click (model.indexOf ("Lead"), false);

    // The rebuild brings a new tag before the chosen ones; "Lead" has gone.
    library.getChild (1).setProperty ("types3", "Arp", nullptr);
    int flagChanges = 0;
    struct Counter : juce::ValueTree::Listener
    {
        explicit Counter (int& n) : count (n) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++count; }
        int& count;
    } counter (flagChanges);
    // Any property set on the rows tree by the rebuild or the restore raises the count; it must
    // stay zero.
    model.rows.addListener (&counter);

    model.populate (library, "types", true, { "Init" });
    model.restoreSelection();
    EXPECT_EQ (model.getSelectedTexts(), juce::StringArray ({ "Pad" }));
    EXPECT_EQ (flagChanges, 0);

    // Nothing left to restore: NO TAG, and its flag.
    library.getChild (1).setProperty ("types0", "", nullptr);
    library.getChild (2).setProperty ("types1", "", nullptr);
    model.populate (library, "types", true, { "Init" });
    model.restoreSelection();
    EXPECT_EQ (model.getSelectedTexts(), juce::StringArray ({ "NO TAG" }));
    EXPECT_EQ (flaggedRows (model), juce::StringArray ({ "NO TAG" }));
    model.rows.removeListener (&counter);

    // A row added and sorted in keeps the chosen rows selected.
    model.click (model.indexOf ("Bass"), false);
    // Arc is appended last and unsorted; sortRows moves it to index 1, right after NO TAG and
    // ahead of Arp and Bass, and the selection follows Bass by its text.
    model.rows.appendChild (juce::ValueTree ("Arc"), nullptr);
    model.sortRows ({ "Init" });
    EXPECT_EQ (model.getSelectedTexts(), juce::StringArray ({ "Bass" }));
    EXPECT_EQ (model.getRowText (1), "Arc");
}
