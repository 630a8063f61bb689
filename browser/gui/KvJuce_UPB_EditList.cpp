/*
 * A ListBox that is its own list model, showing rows kept by a separate `model` object that also
 * holds the selection. Each change, whether from code, a click, a selection change or an arrow
 * key, first goes to `model`, and then showSelection copies the model's selection back into the
 * ListBox. The `showing` flag stops that copy from flowing back in through selectedRowsChanged.
 * Most changes also queue an asynchronous update, which lets the model make sure a row is chosen
 * and then refreshes the rows.
 */
#include "browser/gui/KvJuce_UPB_EditList.h"

#include "browser/gui/KvJuce_UPB_List.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "library/KvJuce_UniversalPatchManager.h"

KvJuce_UPB_EditList::KvJuce_UPB_EditList (const juce::String& name, KvJuce_UniversalPatchManager* patches, KvJuce_UPB_MDL_Manager*)
    : juce::ListBox (name), patchManager (patches), model (name)
{
    setModel (this);
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setHasFocusOutline (true);
    // The row height comes from KvJuce_UPB_List, so this list matches the other lists' rows.
    setRowHeight (KvJuce_UPB_List::scaledRowHeight());
    updateContent();
    model.rows.addListener (this);
}

KvJuce_UPB_EditList::~KvJuce_UPB_EditList()
{
    // Listener removal, cancelling the pending update and clearing the model come in this order.
    // Together they keep model events, a late handleAsyncUpdate and ListBox calls from reaching a
    // list that is being destroyed.
    model.rows.removeListener (this);
    cancelPendingUpdate();
    setModel (nullptr);
}

void KvJuce_UPB_EditList::setMultipleChoice (bool several)
{
    // The same flag drives model.limitToTen, multiple selection and click-to-toggle.
    model.limitToTen = several;
    setMultipleSelectionEnabled (several);
    setClickingTogglesRowSelection (several);
}

void KvJuce_UPB_EditList::populateFromLibrary (const juce::ValueTree& library, const juce::String& key, bool numbered)
{
    // With no patch manager the model gets an empty name list.
    model.populate (library, key, numbered, patchManager != nullptr ? patchManager->getDefaultPatchNames() : juce::StringArray());
    showSelection();
    triggerAsyncUpdate();
}

void KvJuce_UPB_EditList::restoreSelection()
{
    model.restoreSelection();
    showSelection();
    triggerAsyncUpdate();
}

void KvJuce_UPB_EditList::sortRows()
{
    model.sortRows (patchManager != nullptr ? patchManager->getDefaultPatchNames() : juce::StringArray());
    showSelection();
    triggerAsyncUpdate();
}

void KvJuce_UPB_EditList::selectNoTag()
{
    model.selectNoTag();
    showSelection();
    triggerAsyncUpdate();
}

void KvJuce_UPB_EditList::selectAndMark (int row, bool deselectOthers)
{
    model.selectAndMark (row, deselectOthers);
    showSelection();
    scrollToEnsureRowIsOnscreen (row);
    triggerAsyncUpdate();
}

void KvJuce_UPB_EditList::unselectAll()
{
    // Unlike most changes, no asynchronous update is queued here, so ensureSelection does not run
    // afterwards.
    model.unselectAll();
    showSelection();
}

void KvJuce_UPB_EditList::selectQuietly (int row)
{
    model.selectQuietly (row);
    showSelection();
}

void KvJuce_UPB_EditList::showSelection()
{
    // The setter restores the old value when it goes out of scope, so nested calls keep the guard
    // up.
    const juce::ScopedValueSetter<bool> guard (showing, true);
    updateContent();

    juce::SparseSet<int> rows;
    // Each selected row becomes a single-row range [row, row + 1).
    for (auto row : model.getSelection())
        rows.addRange ({ row, row + 1 });

    setSelectedRows (rows, juce::dontSendNotification);
    repaint();
}

//==============================================================================
void KvJuce_UPB_EditList::selectedRowsChanged (int lastRow)
{
    // Skips changes made by showSelection itself, so the model hears only the user's changes.
    if (showing)
        return;

    juce::Array<int> selected;
    for (int i = 0; i < getNumSelectedRows(); ++i)
        selected.add (getSelectedRow (i));

    model.selectionChanged (selected, lastRow);
    showSelection();
}

void KvJuce_UPB_EditList::listBoxItemClicked (int, const juce::MouseEvent& e)
{
    // The model is told whether Ctrl was held. The clicked row is not passed on.
    model.clicked (e.mods.isCtrlDown());
    showSelection();
}

void KvJuce_UPB_EditList::selectOnly (int row)
{
    // As a click on a picker with one choice: the row alone.
    model.selectionChanged ({ row }, row);
    showSelection();
    scrollToEnsureRowIsOnscreen (row);
}

bool KvJuce_UPB_EditList::keyPressed (const juce::KeyPress& key)
{
    const auto last = getLastRowSelected();
    // The row must also be selected for Up and Down to step from it, because getLastRowSelected
    // can name a row that no longer is.
    const bool hasLast = last >= 0 && isRowSelected (last);

    if (key.isKeyCode (juce::KeyPress::upKey))
    {
        // From row 0 Up stays on 0. With nothing selected it picks row 0.
        selectOnly (hasLast ? juce::jmax (last - 1, 0) : 0);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::downKey))
    {
        // Down stops at the last row. With nothing selected it picks row 0, whatever the row
        // count.
        selectOnly (hasLast ? juce::jmin (last + 1, model.getNumRows() - 1) : 0);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::leftKey))
    {
        // A negative columnPosition lets focus move only right, a positive one only left, and 0
        // both ways. Either arrow is consumed in every case.
        if (columnPosition >= 0)
            moveKeyboardFocusToSibling (false);

        return true;
    }

    if (key.isKeyCode (juce::KeyPress::rightKey))
    {
        if (columnPosition <= 0)
            moveKeyboardFocusToSibling (true);

        return true;
    }

    return false;
}

//==============================================================================
void KvJuce_UPB_EditList::handleAsyncUpdate()
{
    // A picker never stays without a choice.
    model.ensureSelection();
    showSelection();
    // The rows are redrawn through KvJuce_UPB_List's shared refresh, after the selection has been
    // settled.
    KvJuce_UPB_List::refreshRows (*this);
}

void KvJuce_UPB_EditList::resized()
{
    juce::ListBox::resized();
    // Applied after the base layout, so the scroll bar keeps the shared thickness on every resize.
    KvJuce_UPB_List::applyScrollBarThickness (*this);
}

int KvJuce_UPB_EditList::getNumRows()
{
    return model.getNumRows();
}

void KvJuce_UPB_EditList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // Rows are drawn only under a KvJuce_UPB_LookAndFeel. Under any other look-and-feel they stay
    // blank.
    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lf->drawTagListRow (row, g, width, height, model.getRowText (row), selected);
}
