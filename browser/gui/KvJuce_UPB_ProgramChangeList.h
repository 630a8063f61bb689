#pragma once

#include "browser/KvJuce_UPB_ProgramChangeSlots.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class KvJuce_UniversalPatchManager;
class KvJuce_UPB_AlertManager;
class KvJuce_UPB_PatchList;
class ProgramChangeListRowComponent;

/** The Program Change column: the 128 program-change slots ("ProgChangeSlots"
    in the browser state), one row each. Patch rows dropped onto a slot fill
    it (marked rows fill the slots from there on, up to the last); a slot
    dragged onto another moves its patch there; "Clear" empties a slot.
    Overwriting an assigned slot asks first while "ProgChangeOverwriteState"
    is on. The slots are edited through KvJuce_UPB_ProgramChangeSlots, one
    property set at a time. Message thread only. */
class KvJuce_UPB_ProgramChangeList : public juce::ListBox,
                                     public juce::ListBoxModel,
                                     public juce::AsyncUpdater
{
public:
    using SourceDetails = juce::DragAndDropTarget::SourceDetails;

    KvJuce_UPB_ProgramChangeList (KvJuce_UPB_AlertManager& alertManager, KvJuce_UniversalPatchManager& patchManager);
    ~KvJuce_UPB_ProgramChangeList() override;

    /** A patch row dropped onto slot. */
    void assignToSlot (const SourceDetails& details, int slot);
    /** The patch column's marked rows dropped onto firstSlot. */
    void assignToMultipleSlots (const SourceDetails& details, int firstSlot);
    /** A slot row dropped onto target. */
    void reorderSlots (const SourceDetails& details, int target);

    /** Slot index 0 to 127 back to "Empty". */
    void clearSlot (int slot);
    /** Every slot back to "Empty" (the library view's clear-slots answer). */
    void clearAllSlots();
    bool isSlotAssigned (int slot) const;

    /** The editor's scale: the popups' item height follows it. */
    void setTransform (juce::AffineTransform transform);
    /** The y of (50, 50) under the transform, times the browser font scale. */
    float getPopupItemHeight() const;
    /** Binds a row component to its row and gives it the current item height. */
    void refreshRowComponent (ProgramChangeListRowComponent& component, int row) const;

    juce::ValueTree& getSlots() noexcept { return slots; }

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void handleAsyncUpdate() override;
    void resized() override;

    juce::AffineTransform rowTransform;

    static constexpr int numSlots = 128;

private:
    bool asksBeforeOverwriting() const;
    void setAsking (bool ask);
    /** Shows the overwrite question; a yes (after "hide" turns it off) runs then. */
    void askThen (const juce::String& message, const juce::String& yes, const juce::String& yesAndHide, std::function<void()> then);
    void remember (const SourceDetails& details, int slot);

    void assignPending();
    void assignRunPending();
    void movePending();

    std::shared_ptr<juce::ValueTree> browserState;
    juce::ValueTree slots;
    KvJuce_UPB_AlertManager& alertManager;

    /** The drop an overwrite question waits for. What it carries (the patch,
        the marked patches, or the slot it moves) is taken at drop time: the
        list boxes reuse and delete row components meanwhile, and the answer
        acts on what was dropped. The source is held weakly. */
    int pendingSlot = -1;
    SourceDetails pendingDetails { {}, nullptr, {} };
    std::optional<KvJuce_UPB_ProgramChangeSlots::Assignment> pendingPatch;
    juce::Array<KvJuce_UPB_ProgramChangeSlots::Assignment> pendingRun;
    juce::Component::SafePointer<KvJuce_UPB_PatchList> pendingRunSource;
    int pendingSourceSlot = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_ProgramChangeList)
};
