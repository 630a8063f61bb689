#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/KvJuce_UPB_PatchList.h"
#include "browser/gui/KvJuce_UPB_ProgramChangeList.h"
#include "browser/gui/PatchListboxRowComponent.h"
#include "browser/gui/ProgramChangeListRowComponent.h"
#include "core/Lyrn2AudioProcessor.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "tests/gui/support/ListClicks.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

/** The patch column in program-change mode beside the slot list, over one
    processor's patch manager; a drop is a call of the slot row's itemDropped
    with a patch row (or a slot row) as its source, as the editor's
    drag-and-drop container makes it. */
class ProgramChangeList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto* name : { "Alpha", "Beta", "Gamma", "Delta" })
            patches.addPatchRow (name, "/patches/" + juce::String (name) + ".xml", 0);

        patches.progChangeMode = true;
        owner.setLookAndFeel (&lf);
        owner.setSize (800, 5000);
        owner.addAndMakeVisible (patches);
        owner.addAndMakeVisible (slots);
        patches.setBounds (0, 0, 400, 300);
        slots.setBounds (400, 0, 400, 5000);
        patches.updateContent();
        slots.updateContent();
        asking (true);
    }

    void TearDown() override
    {
        alerts.reset();
        owner.setLookAndFeel (nullptr);
    }

    void asking (bool ask) { manager().getUPBProps()->getChildWithName ("ProgChangeOverwriteState").setProperty ("state", ask, nullptr); }
    bool isAsking() { return (bool) manager().getUPBProps()->getChildWithName ("ProgChangeOverwriteState")["state"]; }

    Lyrn2_PatchManager& manager() { return processor.getPatchManager(); }

    PatchListboxRowComponent* patchRow (int row) { return dynamic_cast<PatchListboxRowComponent*> (patches.getComponentForRowNumber (row)); }
    ProgramChangeListRowComponent* slotRow (int slot)
    {
        slots.scrollToEnsureRowIsOnscreen (slot);
        return dynamic_cast<ProgramChangeListRowComponent*> (slots.getComponentForRowNumber (slot));
    }

    void drop (const juce::String& description, juce::Component* source, int slot)
    {
        auto* target = slotRow (slot);
        ASSERT_NE (target, nullptr);
        ASSERT_TRUE (target->isInterestedInDragSource ({ description, source, {} }));
        target->itemDropped ({ description, source, {} });
    }

    juce::String slot (int index) { return slots.getSlots().getChild (index)["assigned_patch"].toString(); }

    /** Presses the newest alert's button; false when no alert was open. */
    bool answer (int button)
    {
        auto* alert = alerts->getNewestAlert();
        if (alert == nullptr)
            return false;
        alert->getButton (button).triggerClick();
        lyrntest::pumpMessages();
        return true;
    }

    Lyrn2AudioProcessor processor;
    KvJuce_UPB_LookAndFeel lf { std::make_unique<UPB_StyleSheet>() };
    juce::Component owner;
    std::unique_ptr<KvJuce_UPB_AlertManager> alerts = std::make_unique<KvJuce_UPB_AlertManager> (&owner);
    KvJuce_UPB_PatchList patches { "Patch_VT" };
    KvJuce_UPB_ProgramChangeList slots { *alerts, manager() };
};

TEST_F (ProgramChangeList, OneRowDropsAskBeforeOverwritingAsTheStoredSettingSays)
{
    ASSERT_EQ (slots.getNumRows(), 128);
    ASSERT_NE (patchRow (0), nullptr);

    // An empty slot takes the patch at once, with its path.
    drop ("ProgramChange", patchRow (0), 4);
    EXPECT_EQ (alerts->getNewestAlert(), nullptr);
    EXPECT_EQ (slot (4), "Alpha");
    EXPECT_EQ (slots.getSlots().getChild (4)["path"].toString(), "/patches/Alpha.xml");

    struct Row
    {
        const char* what;
        int answer;
        juce::String expected;
        bool askingAfter;
    };

    const Row rows[] = {
        { "Cancel keeps the slot", 2, "Alpha", true },
        { "OK overwrites and asks again next time", 0, "Beta", true },
        { "OK & Hide overwrites and stops asking", 1, "Beta", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        drop ("ProgramChange", patchRow (1), 4);
        auto* alert = alerts->getNewestAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getMessage(), "The current drag operation will overwrite pre-existing slots. Do you want to continue?\n"
                                        "Press OK & Hide to to not show this message again.");
        EXPECT_EQ (alert->getButton (1).getButtonText(), "OK & Hide");
        ASSERT_TRUE (answer (row.answer));
        EXPECT_EQ (slot (4), row.expected);
        EXPECT_EQ (isAsking(), row.askingAfter);
    }

    drop ("ProgramChange", patchRow (2), 4);
    EXPECT_EQ (alerts->getNewestAlert(), nullptr);
    EXPECT_EQ (slot (4), "Gamma");

    // A source that has gone before the answer still assigns what was
    // dropped: its name and path were taken at the drop.
    asking (true);
    {
        KvJuce_UPB_PatchList gone { "Patch_VT" };
        gone.addPatchRow ("Ghost", "/patches/Ghost.xml", 0);
        PatchListboxRowComponent ghostRow (gone, 0);
        drop ("ProgramChange", &ghostRow, 4);
    }
    ASSERT_TRUE (answer (0));
    EXPECT_EQ (slot (4), "Ghost");
    EXPECT_EQ (slots.getSlots().getChild (4)["path"].toString(), "/patches/Ghost.xml");

    // Nor does a source of another kind.
    juce::Component stranger;
    drop ("ProgramChange", &stranger, 7);
    EXPECT_EQ (slot (7), "Empty");
}

TEST_F (ProgramChangeList, MarkedRowsFillTheSlotsUpToTheLastAndSlotsMoveOrClear)
{
    for (auto row : patches.rows)
        row.setProperty ("multidrag", true, nullptr);

    // Four marked rows on "Slot126": the first three in the column's order fill it.
    drop ("ProgramChangeMulti", patchRow (0), 125);
    EXPECT_EQ (alerts->getNewestAlert(), nullptr);
    EXPECT_EQ (slot (125) + "," + slot (126) + "," + slot (127), "Alpha,Beta,Delta");
    EXPECT_EQ (slots.getSlots().getNumChildren(), 128);
    EXPECT_FALSE (patches.hasMultiDragMarks());

    // Onto assigned slots: the overwrite question first.
    patches.rows.getChild (0).setProperty ("multidrag", true, nullptr);
    patches.rows.getChild (2).setProperty ("multidrag", true, nullptr);
    drop ("ProgramChangeMulti", patchRow (0), 126);
    ASSERT_NE (alerts->getNewestAlert(), nullptr);
    EXPECT_EQ (alerts->getNewestAlert()->getButton (0).getButtonText(), "Overwrite");
    ASSERT_TRUE (answer (1));
    EXPECT_EQ (slot (126) + "," + slot (127), "Alpha,Gamma");
    EXPECT_FALSE (isAsking());

    // "Slot3" onto an empty "Slot7" moves, and "Slot3" is empty after.
    asking (true);
    drop ("ProgramChange", patchRow (3), 2);
    drop ("Reorder", slotRow (2), 6);
    EXPECT_EQ (alerts->getNewestAlert(), nullptr);
    EXPECT_EQ (slot (6), "Delta");
    EXPECT_EQ (slot (2), "Empty");

    // An empty slot offers nothing to drag; onto itself asks and changes nothing.
    drop ("Reorder", slotRow (6), 6);
    ASSERT_TRUE (answer (0));
    EXPECT_EQ (slot (6), "Delta");

    // "Clear" from the slot's popup, and the clear-slots answer for all.
    auto* row = slotRow (6);
    row->showPopup = [] (BrowserPopupMenu&, std::function<void (int)>) {};
    row->mouseDown (lyrntest::ListClicks::event (*row, {}, lyrntest::ListClicks::right(), 1));
    juce::PopupMenu::MenuItemIterator items (row->popup);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Clear");
    items.getItem().action();
    EXPECT_EQ (slot (6), "Empty");
    EXPECT_EQ (slots.getSlots().getChild (6).getType().toString(), "Slot7");

    slots.clearAllSlots();
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (slot (i), "Empty") << i;
}

// The list boxes reuse row components for other rows as they scroll (a
// program change scrolls the patch column): a drop waiting on the question
// carries what was dropped, not what its row component shows at the answer.
TEST_F (ProgramChangeList, ADropWaitingOnTheQuestionKeepsWhatWasDropped)
{
    for (int i = 0; i < 40; ++i)
        patches.addPatchRow ("P" + juce::String (i), "/patches/P" + juce::String (i) + ".xml", 0);

    patches.updateContent();
    slots.setSize (400, 300);

    const auto patchRowOf = [] (juce::Component* c) { return dynamic_cast<PatchListboxRowComponent&> (*c).row; };
    const auto slotRowOf = [] (juce::Component* c) { return dynamic_cast<ProgramChangeListRowComponent&> (*c).row; };

    const struct
    {
        const char* what;
        std::function<juce::Component*()> source;
        const char* description;
        int row, slot;
        std::function<int (juce::Component*)> rowOf;
        std::function<void()> scroll;
        const char* expected;
        const char* path;
    } cases[] = {
        { "a patch row", [this] { return patchRow (1); }, "ProgramChange", 1, 4, patchRowOf,
          [this] { patches.scrollToEnsureRowIsOnscreen (35); }, "Beta", "/patches/Beta.xml" },
        { "a slot row", [this] { return slotRow (2); }, "Reorder", 2, 6, slotRowOf,
          [this] { slots.scrollToEnsureRowIsOnscreen (100); }, "Gamma", "/patches/Gamma.xml" },
    };

    drop ("ProgramChange", patchRow (0), 4);
    drop ("ProgramChange", patchRow (2), 2);
    drop ("ProgramChange", patchRow (3), 6);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component::SafePointer<juce::Component> source (c.source());
        ASSERT_NE (source, nullptr);
        drop (c.description, source, c.slot);
        ASSERT_NE (alerts->getNewestAlert(), nullptr);

        c.scroll();
        ASSERT_NE (source, nullptr);
        ASSERT_NE (c.rowOf (source), c.row) << "the source component shows another row now";

        ASSERT_TRUE (answer (0));
        EXPECT_EQ (slot (c.slot), c.expected);
        EXPECT_EQ (slots.getSlots().getChild (c.slot)["path"].toString(), c.path);
    }

    EXPECT_EQ (slot (2), "Empty") << "the moved slot is empty";
}

// A drop confirmed after its source row component has gone (the patch column
// rebuilt, the slot list made smaller) still does what was dropped: the
// patch, the marked patches and the slot moved were taken at the drop.
TEST_F (ProgramChangeList, AConfirmedDropWhoseSourceRowHasGoneStillGoesThrough)
{
    const auto dropRows = [this]
    {
        patches.rows.removeAllChildren (nullptr);
        patches.updateContent();
    };
    const auto shrinkSlots = [this]
    {
        slots.setSize (400, 35);
        slots.updateContent();
    };

    const struct
    {
        const char* what;
        const char* description;
        std::function<juce::Component*()> source;
        int slot;
        std::function<void()> removeSource;
        juce::StringArray expected; // the slots from slot on
    } cases[] = {
        { "a patch row", "ProgramChange", [this] { return patchRow (1); }, 5, dropRows, { "Beta" } },
        { "marked patch rows", "ProgramChangeMulti",
          [this]
          {
              patches.rows.getChild (0).setProperty ("multidrag", true, nullptr);
              patches.rows.getChild (2).setProperty ("multidrag", true, nullptr);
              return patchRow (0);
          },
          10, dropRows, { "Alpha", "Gamma" } },
        { "a slot row", "Reorder", [this] { return slotRow (20); }, 30, shrinkSlots, { "Alpha" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every target assigned, so that each drop asks first.
        KvJuce_UPB_ProgramChangeSlots::assign (slots.getSlots(), c.slot, { "Delta", "/patches/Delta.xml" });
        KvJuce_UPB_ProgramChangeSlots::assign (slots.getSlots(), c.slot + 1, { "Delta", "/patches/Delta.xml" });
        KvJuce_UPB_ProgramChangeSlots::assign (slots.getSlots(), 20, { "Alpha", "/patches/Alpha.xml" });

        juce::Component::SafePointer<juce::Component> source (c.source());
        ASSERT_NE (source, nullptr);
        drop (c.description, source, c.slot);
        ASSERT_NE (alerts->getNewestAlert(), nullptr);

        c.removeSource();
        ASSERT_EQ (source, nullptr);
        ASSERT_TRUE (answer (0));

        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ (slot (c.slot + i), c.expected[i]) << i;

        slots.setSize (400, 5000);
        slots.updateContent();
        patches.rows.removeAllChildren (nullptr);
        for (const auto* name : { "Alpha", "Beta", "Gamma", "Delta" })
            patches.addPatchRow (name, "/patches/" + juce::String (name) + ".xml", 0);
        patches.updateContent();
    }

    EXPECT_EQ (slot (20), "Empty") << "the moved slot is empty";
}

TEST_F (ProgramChangeList, PopupItemHeightFollowsTheScaleAndTheFontScale)
{
    const auto previous = browserFontScale;
    browserFontScale = 1.2f;

    struct Row
    {
        juce::AffineTransform transform;
        float height;
    };

    for (const auto& row : { Row { {}, 60.0f }, Row { juce::AffineTransform::scale (0.5f), 30.0f } })
    {
        slots.setTransform (row.transform);
        slots.handleAsyncUpdate();
        auto* component = slotRow (10);
        ASSERT_NE (component, nullptr);
        EXPECT_FLOAT_EQ (component->popup.itemHeight, row.height);
    }

    browserFontScale = previous;
}
