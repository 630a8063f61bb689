/*
 * Implements the patch column, whose rows are children of the rows tree, each named by its patch
 * and carrying path, favourite and multidrag properties. A row is loaded only by asking the
 * metadata library to select its patch. The library then calls patchSelected back, which records
 * currentEntry and selects the matching row quietly, with suppressSelectionAction set so that
 * selectedRowsChanged stores the selection without loading again. Previous, next and random all
 * work from indexes into rows, found by name. Row components are refreshed later through the async
 * update.
 */
#include "browser/gui/KvJuce_UPB_PatchList.h"

#include "browser/BrowserKeys.h"
#include "browser/BrowserRowOrder.h"
#include "browser/gui/PatchListboxRowComponent.h"
#include "gui_lib/ExternalOpener.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

KvJuce_UPB_PatchList::KvJuce_UPB_PatchList (const juce::String& name, std::shared_ptr<juce::ValueTree> state,
                                            const juce::Identifier& key, KvJuce_UniversalPatchManager* patches,
                                            KvJuce_UPB_MDL_Manager* library, KvJuce_UPB_AlertManager* alerts)
    : KvJuce_UPB_List (name, std::move (state), key, patches, library, alerts)
{
    // The call is qualified, so the constructor adds this class's two popup items whatever a
    // derived class overrides.
    KvJuce_UPB_PatchList::initListPopup();

    // Registered here and removed in the destructor; patchSelected reaches the column through this
    // listener.
    if (metadataLibrary != nullptr)
        metadataLibrary->addListener (this);
}

KvJuce_UPB_PatchList::KvJuce_UPB_PatchList (const juce::String& name)
    : KvJuce_UPB_List (name)
{
}

KvJuce_UPB_PatchList::~KvJuce_UPB_PatchList()
{
    // Cancels any queued handleAsyncUpdate before the model is cleared, so refreshRows does not
    // run on a list being destroyed.
    cancelPendingUpdate();
    setModel (nullptr);

    if (metadataLibrary != nullptr)
        metadataLibrary->removeListener (this);
}

int KvJuce_UPB_PatchList::indexOfRow (const juce::String& text) const
{
    // addPatchRow refuses empty names, so an empty text can never match a row.
    if (text.isEmpty())
        return -1;

    // A missing name yields an invalid tree, and indexOf of an invalid tree gives -1.
    return rows.indexOf (rows.getChildWithName (text));
}

void KvJuce_UPB_PatchList::addPatchRow (const juce::String& name, const juce::String& path, int favourite)
{
    // Row names stay unique, so indexOfRow finds at most one row; for duplicates, the first path
    // added wins.
    if (name.isEmpty() || rows.getChildWithName (name).isValid())
        return;

    // The patch name becomes the row's type, which deletePatchOf reads back with getType.
    rows.appendChild (juce::ValueTree (name, { { BrowserKeys::path, path }, { BrowserKeys::favourite, favourite } }), nullptr);
}

int KvJuce_UPB_PatchList::Favourites::compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
{
    return BrowserRowOrder::Favourites::compareElements (a, b);
}

void KvJuce_UPB_PatchList::setSortType (int type)
{
    sortType = type;
    // Sorting moves rows around, so the loaded patch is found again by name rather than by its old
    // index.
    BrowserRowOrder::sortPatchRows (rows, type);
    selectPatchRow ({});
}

void KvJuce_UPB_PatchList::selectPatchRow (const juce::String& name)
{
    if (! currentEntry.isValid())
        return;

    const auto index = indexOfRow (name.isNotEmpty() ? name : currentEntry.getProperty (BrowserKeys::name).toString());

    flushPendingUpdate();
    // Rows added since the last update are not known to the list box yet.
    updateContent();

    {
        // Selects quietly, because the loaded patch is already loaded and must not be loaded a
        // second time.
        const juce::ScopedValueSetter<bool> quiet (suppressSelectionAction, true);

        if (index >= 0)
            selectRow (index, true, true);
        else
            deselectAllRows();
    }

    triggerAsyncUpdate();

    if (index >= 0)
        scrollToEnsureRowIsOnscreen (index);
}

void KvJuce_UPB_PatchList::loadRow (int row)
{
    if (metadataLibrary != nullptr && juce::isPositiveAndBelow (row, getNumRowsInTree()))
        metadataLibrary->selectPatch (getRowText (row), true);
}

void KvJuce_UPB_PatchList::selectRandomPatch()
{
    const auto numRows = getNumRowsInTree();

    // This stops the retry loop below from spinning forever. With one row, or with every row
    // selected, no other row can be picked.
    if (numRows <= 1 || getNumSelectedRows() >= numRows)
        return;

    int r;

    do
        r = random.nextInt (numRows);
    while (isRowSelected (r));

    // With 5 rows and row 2 selected, draws repeat until r is 0, 1, 3 or 4.
    loadRow (r);
}

juce::ValueTree KvJuce_UPB_PatchList::buildMultiDragTree() const
{
    juce::ValueTree result ("multidragVT");

    for (const auto& child : rows)
        if ((bool) child[BrowserKeys::multidrag])
            result.appendChild (child.createCopy(), nullptr);

    // The result holds copies, so sorting it leaves the column's own order untouched.
    BrowserRowOrder::sortPatchRows (result, sortType);
    return result;
}

void KvJuce_UPB_PatchList::clearMultiDragMarks()
{
    for (auto child : rows)
        child.setProperty (BrowserKeys::multidrag, false, nullptr);

    multiDragAnchor = -1;
    triggerAsyncUpdate();
}

int KvJuce_UPB_PatchList::countMultiDragMarks() const
{
    int count = 0;

    for (const auto& child : rows)
        if ((bool) child[BrowserKeys::multidrag])
            ++count;

    return count;
}

void KvJuce_UPB_PatchList::deletePatchAt (int row)
{
    // An out-of-range row yields an invalid child, which deletePatchOf ignores.
    deletePatchOf (rows.getChild (row));
}

void KvJuce_UPB_PatchList::deletePatchOf (const juce::ValueTree& row)
{
    // A move to the trash that fails keeps the entry and is reported on the
    // library's error channel; nothing more to show here.
    if (metadataLibrary != nullptr && row.isValid())
        metadataLibrary->deletePatch (row.getType().toString());
}

void KvJuce_UPB_PatchList::showPatchFile()
{
    // With nothing selected the index is -1, so the child is invalid, its path is empty, and
    // nothing is revealed.
    showPatchFileOf (rows.getChild (getSelectedRow (0)));
}

void KvJuce_UPB_PatchList::showPatchFileOf (const juce::ValueTree& row)
{
    const auto path = row.getProperty (BrowserKeys::path).toString();

    // juce::File needs an absolute path, so relative ones are dropped here.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;

    const juce::File file (path);

    // Never JUCE's revealToUser: it hands the folder to a shell command line.
    if (file.existsAsFile())
        corvane::gui::ExternalOpener::getInstance().revealFile (file);
}

//==============================================================================
void KvJuce_UPB_PatchList::initListPopup()
{
    juce::PopupMenu::Item deleteItem ("Delete Patch");
    deleteItem.itemID = deleteItemId;
    deleteItem.action = BrowserPopupMenu::guardedAction (*this, [this] { deletePatchOf (popupRow); });
    popup.addItem (std::move (deleteItem));

    juce::PopupMenu::Item showItem ("Show Patch File");
    showItem.itemID = showFileItemId;
    showItem.action = BrowserPopupMenu::guardedAction (*this, [this] { showPatchFileOf (popupRow); });
    popup.addItem (std::move (showItem));
}

void KvJuce_UPB_PatchList::onRowSelected (int row)
{
    if (! suppressSelectionAction)
        loadRow (row);
}

void KvJuce_UPB_PatchList::selectedRowsChanged (int lastRow)
{
    // Stored even during a quiet selection, so the saved state always follows the column.
    storeSelection();

    if (lastRow >= 0)
        onRowSelected (lastRow);
}

void KvJuce_UPB_PatchList::selectPrevious (bool)
{
    if (! currentEntry.isValid())
        return;

    const auto index = indexOfRow (currentEntry.getProperty (BrowserKeys::name).toString());

    // The loaded patch at row 0 stops here; a loaded patch not in the column gives -1 and loads
    // nothing.
    if (index > 0)
        loadRow (index - 1);
}

void KvJuce_UPB_PatchList::selectNext (bool)
{
    if (! currentEntry.isValid())
        return;

    const auto index = indexOfRow (currentEntry.getProperty (BrowserKeys::name).toString());

    // With 10 rows and the loaded patch at row 9, nothing loads.
    if (index >= 0 && index + 1 < getNumRowsInTree())
        loadRow (index + 1);
}

void KvJuce_UPB_PatchList::patchSelected (juce::ValueTree& entry)
{
    // Only entries flagged as selected move the column; any other entry change is ignored.
    if (! (bool) entry.getProperty (BrowserKeys::selected))
        return;

    currentEntry = entry;
    selectPatchRow ({});
}

//==============================================================================
void KvJuce_UPB_PatchList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // Double-clicks go to listBoxItemDoubleClicked instead.
    if (e.getNumberOfClicks() > 1)
        return;

    // The click selected the row on mouse-down; a click on the row already
    // loaded loads its patch again.
    if (row == lastClickedRow && e.mods.isLeftButtonDown())
        onRowSelected (row);

    // In program-change mode, clicks mark rows for dragging, so the menu stays closed.
    if (! progChangeMode && (e.mods.isRightButtonDown() || e.mods.isCtrlDown()) && popup.getNumItems() > 0)
        openPopup();

    lastClickedRow = row;
    triggerAsyncUpdate();
}

void KvJuce_UPB_PatchList::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    if (onDoubleClick != nullptr && ! progChangeMode)
        onDoubleClick();
}

bool KvJuce_UPB_PatchList::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey))
    {
        // Returning false leaves the arrow keys unhandled here while the column is in
        // program-change mode.
        if (progChangeMode)
            return false;

        if (key.isKeyCode (juce::KeyPress::upKey))
            selectPrevious (false);
        else
            selectNext (false);

        return true;
    }

    return moveFocusForKey (key);
}

void KvJuce_UPB_PatchList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (auto* lf = getBrowserLookAndFeel())
    {
        if (progChangeMode)
            lf->drawPatchListRow (row, g, width, height, width, {}, selected);
        else
            lf->drawPatchListRow (row, g, width, height, (int) ((float) width * 0.85f), getRowText (row), selected);
    }
}

juce::Component* KvJuce_UPB_PatchList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // Rows past the end of the tree get no component.
    if (row < getNumRowsInTree())
    {
        if (auto* component = dynamic_cast<PatchListboxRowComponent*> (existing))
        {
            component->updateRow (row);
            return component;
        }

        // A component of another class is deleted and replaced, since the list box hands it back
        // for this row.
        delete existing;
        return createRowComponent (row).release();
    }

    delete existing;
    return nullptr;
}

std::unique_ptr<PatchListboxRowComponent> KvJuce_UPB_PatchList::createRowComponent (int row)
{
    return std::make_unique<PatchListboxRowComponent> (*this, row);
}

void KvJuce_UPB_PatchList::handleAsyncUpdate()
{
    refreshRows (*this);
}
