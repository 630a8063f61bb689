/*
 * Highlights the slot row while a drag hovers over it and while its Clear menu is open. Highlight
 * changes repaint on a later message-loop turn through the AsyncUpdater, and the destructor
 * cancels any that is pending. Drops are routed by their description to the owning list's assign,
 * multi-assign or reorder call, with this row as the target. A drag from an assigned slot carries
 * the slot's assigned patch text under "Reorder".
 */
#include "browser/gui/ProgramChangeListRowComponent.h"

#include "browser/BrowserKeys.h"
#include "browser/KvJuce_UPB_ProgramChangeSlots.h"
#include "browser/gui/KvJuce_UPB_ProgramChangeList.h"
#include "browser/gui/PatchListboxRowComponent.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

ProgramChangeListRowComponent::ProgramChangeListRowComponent (KvJuce_UPB_ProgramChangeList& list, int newRow)
    : owner (list), row (newRow)
{
    popup.itemHeight = 30.0f;
    initPopup();
}

ProgramChangeListRowComponent::~ProgramChangeListRowComponent()
{
    // Cancelling here keeps a queued repaint from arriving while the component is being torn down.
    cancelPendingUpdate();
}

void ProgramChangeListRowComponent::initPopup()
{
    juce::PopupMenu::Item clear ("Clear");
    clear.itemID = clearItemId;
    // The slot the menu was opened on: the list box may have reused this
    // component for another row by the time of the choice.
    clear.action = BrowserPopupMenu::guardedAction (*this, [this]
    {
        // Before the menu has ever been opened, popupRow is -1 and Clear does nothing.
        if (popupRow >= 0)
            owner.clearSlot (popupRow);
    });
    popup.addItem (std::move (clear));
}

void ProgramChangeListRowComponent::setHighlighted (bool shouldBe)
{
    highlighted = shouldBe;
    triggerAsyncUpdate();
}

void ProgramChangeListRowComponent::mouseDown (const juce::MouseEvent& e)
{
    // Every click first has the owner refresh this component against its row; only a right-button
    // click or a Ctrl-click goes on to the menu.
    owner.refreshRowComponent (*this, row);

    if (! (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
        return;

    popupRow = row;
    setHighlighted (true);
    // The close callback may run after the component is gone; the SafePointer then turns it into a
    // no-op.
    juce::Component::SafePointer<ProgramChangeListRowComponent> self (this);
    auto closed = [self] (int)
    {
        if (self != nullptr)
            self->setHighlighted (false);
    };

    // The test hook is used when it is set; otherwise the menu shows anchored to this component.
    if (showPopup != nullptr)
        showPopup (popup, std::move (closed));
    else
        popup.show (std::move (closed), this);
}

void ProgramChangeListRowComponent::mouseDrag (const juce::MouseEvent&)
{
    // An empty slot has nothing to move.
    if (! owner.isSlotAssigned (row))
        return;

    // The drag image shows the slot's assignedPatch property as text.
    PatchListboxRowComponent::startRowDrag (*this, dragDescription, owner.getSlots().getChild (row)[BrowserKeys::assignedPatch].toString());
}

void ProgramChangeListRowComponent::paint (juce::Graphics& g)
{
    if (! highlighted)
        return;

    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
    {
        // Alpha 0x40 is 64 of 255, about a quarter opaque. The rectangle reaches one pixel past
        // each edge.
        g.setColour (lf->getStyleSheet().getAccentColour().withAlpha ((juce::uint8) 0x40));
        g.fillRect (-1, -1, getWidth() + 2, getHeight() + 2);
    }
}

bool ProgramChangeListRowComponent::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = details.description.toString();
    // Only these three descriptions count, so other drags neither highlight the slot nor drop onto
    // it.
    return description == "ProgramChange" || description == "ProgramChangeMulti" || description == "Reorder";
}

void ProgramChangeListRowComponent::itemDragEnter (const SourceDetails&)
{
    setHighlighted (true);
}

void ProgramChangeListRowComponent::itemDragExit (const SourceDetails&)
{
    setHighlighted (false);
}

void ProgramChangeListRowComponent::itemDropped (const SourceDetails& details)
{
    const auto description = details.description.toString();

    if (description == "ProgramChange")
        owner.assignToSlot (details, row);
    else if (description == "ProgramChangeMulti")
        owner.assignToMultipleSlots (details, row);
    else if (description == "Reorder")
        owner.reorderSlots (details, row);

    // An unknown description changes nothing, but the highlight is still cleared.
    setHighlighted (false);
}
