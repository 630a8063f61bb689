/*
 * Shows the program-change slots as a list box that is its own model, and turns drops onto it into
 * edits of the slots tree made through KvJuce_UPB_ProgramChangeSlots. Each drop handler first
 * calls remember, which copies what the drop carries into the pending fields. If the target is
 * assigned and the overwrite question is on, askThen shows an alert whose yes runs the matching
 * *Pending method; otherwise that method runs at once. Edits that change something trigger an
 * async update, and handleAsyncUpdate refreshes the rows later.
 */
#include "browser/gui/KvJuce_UPB_ProgramChangeList.h"

#include "browser/BrowserKeys.h"
#include "browser/KvJuce_UPB_ProgramChangeSlots.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/KvJuce_UPB_List.h"
#include "browser/gui/KvJuce_UPB_PatchList.h"
#include "browser/gui/PatchListboxRowComponent.h"
#include "browser/gui/ProgramChangeListRowComponent.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "library/KvJuce_UniversalPatchManager.h"

namespace
{
using SlotEdits = KvJuce_UPB_ProgramChangeSlots;

// Shared by the three overwrite questions; each appends its own line about the hide button.
const juce::String slotOverwriteQuestion = "The current drag operation will overwrite pre-existing slots. Do you want to continue?\n";

/** The patch row a drag came from, when it is one and still exists. */
PatchListboxRowComponent* droppedPatchRow (const juce::DragAndDropTarget::SourceDetails& details)
{
    // Null when the drag came from some other kind of component, or when the source component has
    // been deleted since the drag began.
    return dynamic_cast<PatchListboxRowComponent*> (details.sourceComponent.get());
}
} // namespace

// slots is the child of the browser state with the slot tree's type; if there is no such child,
// the tree is invalid and every getChild on it fails, so assignToSlot drops nothing.
KvJuce_UPB_ProgramChangeList::KvJuce_UPB_ProgramChangeList (KvJuce_UPB_AlertManager& alerts, KvJuce_UniversalPatchManager& patches)
    : juce::ListBox (juce::String()),
      browserState (patches.getUPBProps()),
      slots (browserState->getChildWithName (SlotEdits::treeType)),
      alertManager (alerts)
{
    // The model is set before updateContent so the list box asks this object for its row count.
    setModel (this);
    setRowHeight (KvJuce_UPB_List::scaledRowHeight());
    updateContent();
    setMultipleSelectionEnabled (false);
}

KvJuce_UPB_ProgramChangeList::~KvJuce_UPB_ProgramChangeList()
{
    // Cancelling stops a queued handleAsyncUpdate from running on a half-destroyed list, and
    // clearing the model keeps the ListBox base from calling back into the model part after it is
    // gone.
    cancelPendingUpdate();
    setModel (nullptr);
}

//==============================================================================
bool KvJuce_UPB_ProgramChangeList::asksBeforeOverwriting() const
{
    // A missing child gives an invalid tree whose property is void, which casts to false: no
    // question is asked until the flag has been written.
    return (bool) browserState->getChildWithName ("ProgChangeOverwriteState")["state"];
}

void KvJuce_UPB_ProgramChangeList::setAsking (bool ask)
{
    // The child is created on demand, so the flag can be written even before it exists.
    browserState->getOrCreateChildWithName ("ProgChangeOverwriteState", nullptr).setProperty ("state", ask, nullptr);
}

void KvJuce_UPB_ProgramChangeList::remember (const SourceDetails& details, int slot)
{
    // Every pending field is reset, so a field a previous drop filled cannot leak into this one.
    pendingSlot = slot;
    pendingDetails = details;
    pendingPatch.reset();
    pendingRun.clear();
    pendingRunSource = nullptr;
    pendingSourceSlot = -1;

    // A patch row whose tree is still valid gives a type-and-path assignment, and its owning patch
    // list is kept weakly for a later run.
    if (auto* patchRow = droppedPatchRow (details); patchRow != nullptr && patchRow->rowTree.isValid())
    {
        pendingPatch = SlotEdits::Assignment { patchRow->rowTree.getType().toString(), patchRow->rowTree[BrowserKeys::path].toString() };
        pendingRunSource = &patchRow->getOwner();
    }
    else if (auto* slotRow = dynamic_cast<ProgramChangeListRowComponent*> (details.sourceComponent.get()))
    {
        // A slot row gives only its index, taken now because the row component may be reused
        // before the answer.
        pendingSourceSlot = slotRow->row;
    }
}

void KvJuce_UPB_ProgramChangeList::askThen (const juce::String& message, const juce::String& yes, const juce::String& yesAndHide,
                                            std::function<void()> then)
{
    // The alert can outlive the list, so the callback checks this weak pointer before touching it.
    juce::Component::SafePointer<KvJuce_UPB_ProgramChangeList> self (this);
    alertManager.createAndShowAlert (
        [self, then] (int button)
        {
            // Button 2 is the third button, Cancel here; buttons 0 and 1 both go on, and 1 first
            // turns the question off for later drops.
            if (self == nullptr || button == 2)
                return;

            if (button == 1)
                self->setAsking (false);

            then();
        },
        "WARNING", message, yes, yesAndHide, "Cancel", false, false);
}

//==============================================================================
void KvJuce_UPB_ProgramChangeList::assignToSlot (const SourceDetails& details, int slot)
{
    // Remembered before the checks, so the question's answer acts on this drop.
    remember (details, slot);

    // A slot index the tree does not hold is ignored.
    if (! slots.getChild (slot).isValid())
        return;

    // The question is asked only when both hold: the target already has a patch and the flag is
    // on.
    if (isSlotAssigned (slot) && asksBeforeOverwriting())
    {
        askThen (slotOverwriteQuestion + "Press OK & Hide to to not show this message again.", "OK", "OK & Hide", [this] { assignPending(); });
        return;
    }

    assignPending();
}

void KvJuce_UPB_ProgramChangeList::assignPending()
{
    // What was dropped is known: a row component the list box has reused or
    // deleted while the question was open does not undo the assignment.
    if (! pendingPatch.has_value())
        return;

    // The list box is refreshed later, after the tree edit is complete.
    SlotEdits::assign (slots, pendingSlot, *pendingPatch);
    triggerAsyncUpdate();
}

void KvJuce_UPB_ProgramChangeList::assignToMultipleSlots (const SourceDetails& details, int firstSlot)
{
    remember (details, firstSlot);

    // Only drops from a patch row set pendingRunSource, so a slot-row drop does nothing here.
    if (pendingRunSource == nullptr)
        return;

    // The marked rows are copied now, so the run the question asks about is the run that is
    // written.
    for (const auto& marked : pendingRunSource->buildMultiDragTree())
        pendingRun.add ({ marked.getType().toString(), marked[BrowserKeys::path].toString() });

    // The run is checked from firstSlot for as many slots as rows were marked, and one assigned
    // slot in that range is enough to ask.
    if (asksBeforeOverwriting() && SlotEdits::anyAssigned (slots, firstSlot, pendingRun.size()))
    {
        askThen (slotOverwriteQuestion + "Press Overwrite and Hide to to not show this message again.", "Overwrite", "Overwrite and Hide",
                 [this] { assignRunPending(); });
        return;
    }

    assignRunPending();
}

void KvJuce_UPB_ProgramChangeList::assignRunPending()
{
    // The marked rows of the moment of the drop, which the question was about.
    SlotEdits::assignRun (slots, pendingSlot, pendingRun);

    // The marks are cleared only when the patch list still exists.
    if (pendingRunSource != nullptr)
        pendingRunSource->clearMultiDragMarks();

    triggerAsyncUpdate();
}

void KvJuce_UPB_ProgramChangeList::reorderSlots (const SourceDetails& details, int target)
{
    remember (details, target);

    // Only a drop from a slot row has a source slot.
    if (pendingSourceSlot < 0)
        return;

    if (isSlotAssigned (target) && asksBeforeOverwriting())
    {
        askThen (slotOverwriteQuestion + "Press Overwrite and Hide to to not show this message again when this plugin is reopened.",
                 "Overwrite", "Overwrite and Hide", [this] { movePending(); });
        return;
    }

    movePending();
}

void KvJuce_UPB_ProgramChangeList::movePending()
{
    // The slot dragged, taken at the drop: its row component may have gone.
    if (pendingSourceSlot >= 0 && SlotEdits::move (slots, pendingSourceSlot, pendingSlot))
        triggerAsyncUpdate();
}

void KvJuce_UPB_ProgramChangeList::clearSlot (int slot)
{
    // Same pattern: a refresh only when clear changed a slot.
    if (SlotEdits::clear (slots, slot))
        triggerAsyncUpdate();
}

void KvJuce_UPB_ProgramChangeList::clearAllSlots()
{
    SlotEdits::clearAll (slots);
    triggerAsyncUpdate();
}

bool KvJuce_UPB_ProgramChangeList::isSlotAssigned (int slot) const
{
    return SlotEdits::isAssigned (slots, slot);
}

//==============================================================================
void KvJuce_UPB_ProgramChangeList::setTransform (juce::AffineTransform transform)
{
    // The refresh passes the new popup item height to every row component through
    // refreshRowComponent.
    rowTransform = transform;
    triggerAsyncUpdate();
}

float KvJuce_UPB_ProgramChangeList::getPopupItemHeight() const
{
    // With a uniform scale of 1.5, the point's y becomes 75, which is then multiplied by
    // browserFontScale.
    return juce::Point<float> (50.0f, 50.0f).transformedBy (rowTransform).y * browserFontScale;
}

void KvJuce_UPB_ProgramChangeList::refreshRowComponent (ProgramChangeListRowComponent& component, int row) const
{
    component.row = row;
    component.popup.itemHeight = getPopupItemHeight();
}

int KvJuce_UPB_ProgramChangeList::getNumRows()
{
    // The count is fixed at 128, whatever number of children the slot tree has.
    return numSlots;
}

void KvJuce_UPB_ProgramChangeList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A row past the tree's children gives an invalid tree, whose property and type are drawn as
    // empty strings.
    const auto slot = slots.getChild (row);

    // Rows are painted only under the browser's own look and feel.
    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lf->drawProgramChangeRow (row, g, width, height, slot[BrowserKeys::assignedPatch].toString(),
                                  slot.isValid() ? slot.getType().toString() : juce::String(), selected);
}

juce::Component* KvJuce_UPB_ProgramChangeList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // The list box owns the returned components, so a row with no slot child deletes the component
    // it is given and gets none.
    if (row >= slots.getNumChildren())
    {
        delete existing;
        return nullptr;
    }

    // A component of the right type is reused and rebound; any other component is replaced.
    auto* component = dynamic_cast<ProgramChangeListRowComponent*> (existing);

    if (component == nullptr)
    {
        delete existing;
        component = new ProgramChangeListRowComponent (*this, row);
    }

    refreshRowComponent (*component, row);
    return component;
}

void KvJuce_UPB_ProgramChangeList::handleAsyncUpdate()
{
    KvJuce_UPB_List::refreshRows (*this);
}

void KvJuce_UPB_ProgramChangeList::resized()
{
    juce::ListBox::resized();
    // Reapplied after each layout by the base class.
    KvJuce_UPB_List::applyScrollBarThickness (*this);
}
