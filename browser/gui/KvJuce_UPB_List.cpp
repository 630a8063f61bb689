/*
 * A list box that is its own model, with each row a child of the rows tree whose type is the row's
 * text and whose "selected" property mirrors the list box's selection. Row 0 is always "ALL" after
 * setItems, and the sort keeps it first for tag lists. Selection changes go through
 * selectedRowsChanged: the indices are stored in the shared state tree under stateKey, then
 * onRowSelected rewrites the flags. Most mutators call triggerAsyncUpdate, and handleAsyncUpdate
 * later selects "ALL" if nothing is selected and refreshes row height and content. A popup menu on
 * a selected row offers "Export" and "Rename", the latter through an alert with a text field.
 */
#include "browser/gui/KvJuce_UPB_List.h"

#include "browser/BrowserKeys.h"
#include "browser/BrowserRowOrder.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "library/KvJuce_UPB_MDL_Manager.h"
#include "library/KvJuce_UniversalPatchManager.h"

namespace
{
// Recognised by the type name alone, so any row whose text is "ALL" counts.
bool isAllRow (const juce::ValueTree& row)
{
    return row.getType().toString() == "ALL";
}

/** A list without a name keeps its rows under "list". */
juce::Identifier rowsTypeFor (const juce::String& name)
{
    return name.isNotEmpty() ? juce::Identifier (name) : juce::Identifier ("list");
}
} // namespace

// Without a patch manager or alert manager, applyTagOrder and runRename do nothing. The selection
// is stored in a private tree.
KvJuce_UPB_List::KvJuce_UPB_List (const juce::String& name)
    : juce::ListBox (name),
      stateTree (std::make_shared<juce::ValueTree> ("props")),
      stateKey ("state"),
      rows (rowsTypeFor (name))
{
    setUp();
}

// A null state is replaced by a private tree, so storeSelection always has somewhere to write.
// librarySize is counted once, here.
KvJuce_UPB_List::KvJuce_UPB_List (const juce::String& name, std::shared_ptr<juce::ValueTree> state, const juce::Identifier& key,
                                  KvJuce_UniversalPatchManager* patches, KvJuce_UPB_MDL_Manager* library,
                                  KvJuce_UPB_AlertManager* alerts)
    : juce::ListBox (name),
      stateTree (state != nullptr ? std::move (state) : std::make_shared<juce::ValueTree> ("props")),
      stateKey (key),
      rows (rowsTypeFor (name)),
      patchManager (patches),
      alertManager (alerts),
      metadataLibrary (library),
      librarySize (library != nullptr ? library->getLibraryTree().getNumChildren() : 0)
{
    setUp();
}

KvJuce_UPB_List::~KvJuce_UPB_List()
{
    // Cancelled before the model is detached, so a queued handleAsyncUpdate cannot run on a list
    // being destroyed.
    cancelPendingUpdate();
    setModel (nullptr);
}

void KvJuce_UPB_List::setUp()
{
    setModel (this);
    setWantsKeyboardFocus (true);
    setHasFocusOutline (true);
    setRowHeight (scaledRowHeight());
    updateContent();
}

int KvJuce_UPB_List::scaledRowHeight()
{
    // With browserFontScale 1.2 a row is 42 pixels tall. A scale near zero is clamped to 1 pixel.
    return juce::jmax (1, (int) (35.0f * browserFontScale));
}

bool KvJuce_UPB_List::isValidTagName (const juce::String& name)
{
    // Rejects "   " and "Pads, Keys".
    return name.trim().isNotEmpty() && ! name.containsChar (',');
}

juce::String KvJuce_UPB_List::getRowText (int row) const
{
    return rows.getChild (row).getType().toString();
}

//==============================================================================
void KvJuce_UPB_List::setItems (const juce::Array<juce::Identifier>& tags)
{
    // The update is queued only once, and it runs after this whole rebuild.
    rows.removeAllChildren (nullptr);
    triggerAsyncUpdate();
    rows.appendChild (juce::ValueTree ("ALL", { { BrowserKeys::selected, false } }), nullptr);

    // Invalid identifiers and "Init" get no row.
    for (const auto& tag : tags)
        if (tag.isValid() && tag.toString() != "Init")
            rows.appendChild (juce::ValueTree (tag, { { BrowserKeys::selected, false } }), nullptr);

    sortRows (sortType);
    // Row 0 is "ALL" after a tag-order sort. A list typed "Col_VT" may have re-sorted the rows by
    // name, in which case row 0 is whatever sorts first.
    selectAndMark (0, true);
}

void KvJuce_UPB_List::addItem (const juce::String& name)
{
    // Empty or duplicate names are ignored. A new row is appended unsorted.
    if (name.isEmpty() || rows.getChildWithName (name).isValid())
        return;

    rows.appendChild (juce::ValueTree (name, { { BrowserKeys::selected, false } }), nullptr);
    triggerAsyncUpdate();
}

void KvJuce_UPB_List::unselectAll()
{
    // The list box is cleared and every flag is reset. The queued update then selects "ALL" again,
    // because nothing is left selected.
    deselectAllRows();

    for (auto row : rows)
        row.setProperty (BrowserKeys::selected, false, nullptr);

    triggerAsyncUpdate();
}

void KvJuce_UPB_List::selectAndMark (int row, bool deselectOthers)
{
    // The list box counts its rows only when its content is updated; rows
    // added since would not be selectable yet.
    updateContent();
    selectRow (row, false, deselectOthers);

    // The list box ignores out-of-range rows. This guard keeps the flags untouched for them too.
    if (juce::isPositiveAndBelow (row, getNumRowsInTree()))
        rows.getChild (row).setProperty (BrowserKeys::selected, true, nullptr);

    triggerAsyncUpdate();
}

void KvJuce_UPB_List::flushPendingUpdate()
{
    handleUpdateNowIfNeeded();
}

//==============================================================================
int KvJuce_UPB_List::NameAscending::compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
{
    return BrowserRowOrder::NameAscending::compareElements (a, b);
}

int KvJuce_UPB_List::NameDescending::compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
{
    return BrowserRowOrder::NameDescending::compareElements (a, b);
}

// Sorts "ALL" first, then rows with a colOrder by that number, then the rest by name. So "ALL",
// "Bass"(0), "Lead"(2), "Arp", "Pad".
int KvJuce_UPB_List::TagOrder::compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (isAllRow (a) != isAllRow (b))
        return isAllRow (a) ? -1 : 1;

    const bool ordered = a.hasProperty (BrowserKeys::colOrder), otherOrdered = b.hasProperty (BrowserKeys::colOrder);

    if (ordered != otherOrdered)
        return ordered ? -1 : 1;

    if (ordered)
    {
        const int x = a[BrowserKeys::colOrder], y = b[BrowserKeys::colOrder];
        return x < y ? -1 : (x > y ? 1 : 0);
    }

    return BrowserRowOrder::compareNames (a, b);
}

void KvJuce_UPB_List::sortRows (int type)
{
    // Only a list named "Col_VT" sorts by name. Type 1 sorts ascending and type 2 descending; any
    // other type only records sortType and leaves the order. Other lists always use the tag order
    // and leave sortType unchanged.
    if (rows.hasType ("Col_VT"))
    {
        sortType = type;

        if (type == 1)
        {
            NameAscending order;
            rows.sort (order, nullptr, false);
        }
        else if (type == 2)
        {
            NameDescending order;
            rows.sort (order, nullptr, false);
        }
    }
    else
    {
        applyTagOrder();
        TagOrder order;
        rows.sort (order, nullptr, false);
    }

    triggerAsyncUpdate();
}

// Rows absent from the default patch names get no colOrder here, so they sort after the ordered
// rows by name.
void KvJuce_UPB_List::applyTagOrder()
{
    if (patchManager == nullptr)
        return;

    const auto order = patchManager->getDefaultPatchNames();

    for (auto row : rows)
    {
        const auto index = order.indexOf (row.getType().toString());

        if (index >= 0)
            row.setProperty (BrowserKeys::colOrder, index, nullptr);
    }
}

//==============================================================================
void KvJuce_UPB_List::storeSelection()
{
    // An empty selection leaves the stored indices in place rather than erasing them.
    if (getNumSelectedRows() == 0)
        return;

    juce::Array<juce::var> indices;

    for (int i = 0; i < getNumSelectedRows(); ++i)
        indices.add (getSelectedRow (i));

    stateTree->setProperty (stateKey, indices, nullptr);
}

void KvJuce_UPB_List::selectedRowsChanged (int lastRow)
{
    storeSelection();

    // A tag never shares the selection with "ALL".
    if (isRowSelected (0) && lastRow > 0)
        deselectRow (0);

    onRowSelected (lastRow);
}

void KvJuce_UPB_List::setRenameEnabled (bool enabled)
{
    // Walks the popup's items and toggles "Rename" only.
    for (juce::PopupMenu::MenuItemIterator items (popup); items.next();)
        if (items.getItem().itemID == renameItemId)
            items.getItem().isEnabled = enabled;
}

void KvJuce_UPB_List::onRowSelected (int row)
{
    // "Init" can never be renamed. While suppressSelectionAction is set, only this menu state
    // changes and the flags are left alone.
    setRenameEnabled (getRowText (row) != "Init");

    if (suppressSelectionAction)
        return;

    const auto numRows = getNumRowsInTree();

    // "ALL" is flagged alone, whatever else the list box still shows as selected.
    if (row == 0)
    {
        for (auto child : rows)
            child.setProperty (BrowserKeys::selected, false, nullptr);

        rows.getChild (0).setProperty (BrowserKeys::selected, true, nullptr);
        return;
    }

    for (int i = 0; i < numRows; ++i)
        if (! isRowSelected (i))
            rows.getChild (i).setProperty (BrowserKeys::selected, false, nullptr);

    for (int i = 0; i < getNumSelectedRows(); ++i)
    {
        const auto index = getSelectedRow (i);

        // A selected index outside the tree flags "ALL" and stops, leaving any later indices
        // unflagged.
        if (! juce::isPositiveAndBelow (index, numRows))
        {
            rows.getChild (0).setProperty (BrowserKeys::selected, true, nullptr);
            return;
        }

        rows.getChild (index).setProperty (BrowserKeys::selected, true, nullptr);
    }
}

void KvJuce_UPB_List::selectNext (bool extend)
{
    // With row 3 selected, a plain move goes to 4, clamped to the last row. Without a selection it
    // goes to row 0, and an extend selects the range from -1 to 0.
    const auto last = getLastRowSelected();
    const bool hasLast = last >= 0 && isRowSelected (last);

    if (extend)
        selectRangeOfRows (hasLast ? last : -1, hasLast ? last + 1 : 0);
    else
        selectRow (hasLast ? juce::jmin (last + 1, getNumRows() - 1) : 0);
}

void KvJuce_UPB_List::selectPrevious (bool extend)
{
    // With row 0 selected the selection stays on 0.
    const auto last = getLastRowSelected();
    const bool hasLast = last >= 0 && isRowSelected (last);

    if (extend)
        selectRangeOfRows (hasLast ? last : -1, hasLast ? last - 1 : -2);
    else
        selectRow (hasLast ? juce::jmax (last - 1, 0) : 0);
}

//==============================================================================
void KvJuce_UPB_List::initListPopup()
{
    juce::PopupMenu::Item exportItem ("Export");
    exportItem.itemID = exportItemId;
    // Both actions are wrapped by guardedAction. Export reports the name of the row the menu was
    // opened on.
    exportItem.action = BrowserPopupMenu::guardedAction (*this, [this]
    {
        if (onExport != nullptr && popupRow.isValid())
            onExport (popupRow.getType().toString());
    });
    popup.addItem (std::move (exportItem));

    juce::PopupMenu::Item renameItem ("Rename");
    renameItem.itemID = renameItemId;
    renameItem.action = BrowserPopupMenu::guardedAction (*this, [this] { runRename(); });
    popup.addItem (std::move (renameItem));
}

void KvJuce_UPB_List::runRename()
{
    // The answer renames the row captured in oldText. pendingName starts as that name and follows
    // the text field as it is edited.
    if (alertManager == nullptr || ! popupRow.isValid())
        return;

    // The answer renames the collection the menu was opened on.
    const auto oldText = popupRow.getType().toString();
    pendingName = oldText;

    juce::Component::SafePointer<KvJuce_UPB_List> self (this);
    alertManager->createAndShowAlert (
        [self, oldText] (int button)
        {
            // Button 0 is "Confirm". A name that is invalid on confirm gets a warning, and no
            // rename is made.
            if (self == nullptr || button != 0)
                return;

            // A collection name is a tag: never empty, never holding ",".
            if (! isValidTagName (self->pendingName))
            {
                if (self->alertManager != nullptr)
                    self->alertManager->createAndShowAlert (nullptr, "WARNING", "Invalid text, please use valid characters.",
                                                            "OK", "", "", false, false);
                return;
            }

            if (oldText.isNotEmpty() && self->onRename != nullptr)
                self->onRename (juce::Identifier (self->pendingName), juce::Identifier (oldText));
        },
        "RENAME COLLECTION", "Enter a new name.", "Confirm", "Cancel", "", false, true);

    // Takes the newest alert as the one just created, and fills its field with the old name.
    if (auto* alert = alertManager->getNewestAlert())
    {
        alert->addTextField (oldText);
        alert->textCallback = [self] (juce::String text)
        {
            if (self != nullptr)
                self->pendingName = text;
        };
    }
}

void KvJuce_UPB_List::openPopup()
{
    // With no row selected, getSelectedRow(0) is -1 and popupRow becomes invalid, so both menu
    // actions do nothing.
    popupRow = rows.getChild (getSelectedRow (0));
    showPopup();
}

void KvJuce_UPB_List::showPopup()
{
    popup.show ([] (int) {}, this);
}

void KvJuce_UPB_List::listBoxItemClicked (int, const juce::MouseEvent& e)
{
    // A Ctrl-click with nothing selected first selects "ALL". Since "ALL" gets no popup, that
    // click shows no menu.
    if (e.mods.isCtrlDown() && getNumSelectedRows() == 0)
        selectAndMark (0, true);

    // The menu opens only when initListPopup has added items to it.
    if ((e.mods.isRightButtonDown() || e.mods.isCtrlDown()) && getRowText (getSelectedRow (0)) != "ALL"
        && popup.getNumItems() > 0)
        openPopup();
}

//==============================================================================
bool KvJuce_UPB_List::moveFocusForKey (const juce::KeyPress& key)
{
    // Left and right are consumed even at the outer pickers, so they never reach the list box.
    // Focus moves left unless columnPosition is -1 and right unless it is 1.
    if (key.isKeyCode (juce::KeyPress::leftKey))
    {
        if (columnPosition >= 0)
            moveKeyboardFocusToSibling (false);

        return true;
    }

    if (key.isKeyCode (juce::KeyPress::rightKey))
    {
        if (columnPosition < 1)
            moveKeyboardFocusToSibling (true);

        return true;
    }

    return false;
}

bool KvJuce_UPB_List::keyPressed (const juce::KeyPress& key)
{
    // Up and down move a single selection. Keys other than the four arrows return false.
    if (key.isKeyCode (juce::KeyPress::upKey))
    {
        selectPrevious (false);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::downKey))
    {
        selectNext (false);
        return true;
    }

    return moveFocusForKey (key);
}

void KvJuce_UPB_List::resized()
{
    juce::ListBox::resized();
    applyScrollBarThickness (*this);
}

void KvJuce_UPB_List::applyScrollBarThickness (juce::ListBox& list)
{
    // 3% of the width: 200 pixels give 6. Widths below 34 round to 0 and fall back to the
    // look-and-feel's default.
    const auto thickness = (int) ((float) list.getWidth() * 0.03f);
    list.getViewport()->setScrollBarThickness (thickness > 0 ? thickness : list.getLookAndFeel().getDefaultScrollbarWidth());
}

void KvJuce_UPB_List::refreshRows (juce::ListBox& list)
{
    // Recomputes the row height from the current font scale before updating the content.
    list.setRowHeight (scaledRowHeight());
    list.updateContent();
    list.updateContent();
    list.repaint();
}

int KvJuce_UPB_List::getNumRows()
{
    return getNumRowsInTree();
}

KvJuce_UPB_LookAndFeel* KvJuce_UPB_List::getBrowserLookAndFeel()
{
    return dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel());
}

// Nothing is drawn unless the look-and-feel is the browser's.
void KvJuce_UPB_List::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (auto* lf = getBrowserLookAndFeel())
        lf->drawTagListRow (row, g, width, height, getRowText (row), selected);
}

void KvJuce_UPB_List::handleAsyncUpdate()
{
    // Keeps a selection in place after every change: an empty selection becomes "ALL", with its
    // flag set.
    if (getNumSelectedRows() == 0 && getNumRowsInTree() > 0)
        selectAndMark (0, true);

    refreshRows (*this);
}
