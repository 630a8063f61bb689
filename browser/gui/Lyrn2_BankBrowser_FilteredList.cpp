/*
 * Keeps a sorted copy of a bank tree as its rows and loads a row's bank into a layer through the
 * bank manager, on a left click, on Return or from the popup. currentEntry is the row that loading
 * uses. Row selection sets it, and showNoBankLoaded clears it. Row components show A and B marks
 * by matching each row's "path" against the flags in the manager's library. Manager callbacks only
 * post asynchronous updates. After loads finish, updateContent refreshes the marks.
 */
#include "browser/gui/Lyrn2_BankBrowser_FilteredList.h"

#include "browser/gui/Lyrn2_BankFilterModel.h"
#include "gui_lib/EmbeddedImages.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

Lyrn2_BankBrowser_FilteredList::Lyrn2_BankBrowser_FilteredList (const juce::String& name, Lyrn2_BankManager& manager)
    : KvJuce_UPB_PatchList (name), bankManager (manager)
{
    // Qualified so that this class's popup items are built; while the object is being constructed,
    // a virtual call would reach no override further down anyway.
    Lyrn2_BankBrowser_FilteredList::initListPopup();
    // The list starts out with the manager's whole library as its rows.
    setBankTree (bankManager.getLibrary());
    bankManager.addListener (this);
}

Lyrn2_BankBrowser_FilteredList::~Lyrn2_BankBrowser_FilteredList()
{
    // Unregistered before the pending update is cancelled, so that no manager callback can post a
    // new update on a list being destroyed.
    bankManager.removeListener (this);
    cancelPendingUpdate();
    setModel (nullptr);
}

juce::String Lyrn2_BankBrowser_FilteredList::getDisplayName (int row) const
{
    // A row out of range gives an invalid child, so the name comes back empty.
    return rows.getChild (row).getProperty ("display-name").toString();
}

void Lyrn2_BankBrowser_FilteredList::setBankTree (const juce::ValueTree& banks)
{
    // If the new tree is invalid, rows stays cleared and the list shows nothing.
    rows.removeAllChildren (nullptr);
    triggerAsyncUpdate();

    // A deep copy, so that sorting the rows never reorders the caller's tree.
    if (banks.isValid())
        rows = banks.createCopy();

    // sortRows ignores its argument.
    sortRows (1);
    selectAndMark (0, true);
    // On an empty tree this leaves currentEntry invalid, so a later Return loads nothing.
    currentEntry = rows.getChild (0);
}

void Lyrn2_BankBrowser_FilteredList::loadCurrentBank (int layerToLoad)
{
    loadBank (currentEntry, layerToLoad);
}

void Lyrn2_BankBrowser_FilteredList::loadBank (const juce::ValueTree& row, int layerToLoad)
{
    // Without a row, "cpt" and "path" would be empty, which clears the layer.
    if (! row.isValid() || row.getProperty ("path").toString().isEmpty())
        return;

    const auto path = row.getProperty ("path").toString();

    // The manager lets go of the layer's bank before it finds a bank missing
    // (a patch's layer keeps the name it asked for); a click must not silence
    // the layer, so a bank that cannot load is only reported.
    if (! bankManager.isPathAvailable (path)
        || ! bankManager.selectBank (row.getProperty ("cpt").toString(), path, layerToLoad))
        bankManager.notifyLoadError();
}

bool Lyrn2_BankBrowser_FilteredList::isBankOnLayer (const juce::ValueTree& row, int layerToCheck) const
{
    // Layer 1 reads "selected-b"; any other value reads "selected-a".
    const juce::Identifier flag (layerToCheck == 1 ? "selected-b" : "selected-a");
    const auto path = row.getProperty ("path").toString();

    // The flags are read from the manager's library, not from the row, because the row is a copy
    // taken when the tree was set.
    for (const auto& bank : bankManager.getLibrary())
        if ((bool) bank.getProperty (flag) && bank.getProperty ("path").toString() == path)
            return true;

    return false;
}

void Lyrn2_BankBrowser_FilteredList::selectLoadedBank()
{
    // Refreshes the list first, so that the row components match the current rows before they are
    // updated.
    updateContent();

    for (int i = 0; i < getNumRowsInTree(); ++i)
    {
        // Only rows that have a component are refreshed. The loop stops at the first match, so
        // rows below that match are not updated here.
        if (auto* component = dynamic_cast<RowComponent*> (getComponentForRowNumber (i)))
            component->updateRow (i);

        if (isBankOnLayer (rows.getChild (i), layer))
        {
            selectRow (i);
            return;
        }
    }

    // A highlighted row would look loaded.
    if (! layerHasBank (layer))
    {
        showNoBankLoaded();
        return;
    }

    // Reached when the layer has a bank that is filtered out, so the old selection stays. With
    // nothing selected, getSelectedRow returns -1 and currentEntry becomes invalid.
    currentEntry = rows.getChild (getSelectedRow (0));
}

bool Lyrn2_BankBrowser_FilteredList::layerHasBank (int layerToCheck) const
{
    // Same flag choice as isBankOnLayer: 1 is B, anything else is A.
    const juce::Identifier flag (layerToCheck == 1 ? "selected-b" : "selected-a");

    for (const auto& bank : bankManager.getLibrary())
        if ((bool) bank.getProperty (flag))
            return true;

    return false;
}

void Lyrn2_BankBrowser_FilteredList::showNoBankLoaded()
{
    deselectAllRows();
    // An invalid current entry makes Return load nothing until a row is clicked or selected.
    currentEntry = {};
    triggerAsyncUpdate();
}

//==============================================================================
void Lyrn2_BankBrowser_FilteredList::initListPopup()
{
    const std::pair<int, const char*> items[] = { { loadAItemId, "Load to A" }, { loadBItemId, "Load to B" }, { loadBothItemId, "Load to both" } };

    for (const auto& [id, text] : items)
    {
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        // id is copied by an init-capture because a structured binding cannot be captured directly
        // in C++17.
        item.action = BrowserPopupMenu::guardedAction (*this, [this, id = id]
        {
            // The bank the menu was opened on, whatever is selected by now.
            if (id != loadBItemId)
                loadBank (popupRow, 0);

            if (id != loadAItemId)
                loadBank (popupRow, 1);
        });
        popup.addItem (std::move (item));
    }
}

void Lyrn2_BankBrowser_FilteredList::onRowSelected (int row)
{
    currentEntry = rows.getChild (row);
    // A plain left click loads into this list's own layer.
    loadCurrentBank (layer);
}

void Lyrn2_BankBrowser_FilteredList::sortRows (int)
{
    // Sorts the rows in place and posts an update so that the new order is drawn.
    Lyrn2_BankFilterModel::sortByDisplayName (rows);
    triggerAsyncUpdate();
}

void Lyrn2_BankBrowser_FilteredList::selectedRowsChanged (int lastRow)
{
    currentEntry = rows.getChild (lastRow);
    // Selecting a row only makes it current. Loading waits for a click or for Return.
    storeSelection();
}

void Lyrn2_BankBrowser_FilteredList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // The second click of a double click stops here, so the bank the first click loaded is not
    // loaded again.
    if (e.getNumberOfClicks() > 1)
        return;

    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        openPopup();
    else if (e.mods.isLeftButtonDown())
        onRowSelected (row);

    lastClickedRow = row;
    triggerAsyncUpdate();
}

bool Lyrn2_BankBrowser_FilteredList::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        loadCurrentBank (layer);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey))
    {
        // With nothing selected, first is -1, so Down gives row 0 and Up gives -2.
        const auto first = getNumSelectedRows() > 0 ? getSelectedRow (0) : -1;
        const auto next = first + (key.isKeyCode (juce::KeyPress::upKey) ? -1 : 1);

        // Up from row 0 gives -1, and Down from the last row gives the row count. Both deselect
        // everything rather than wrap around.
        if (juce::isPositiveAndBelow (next, getNumRowsInTree()))
            selectRow (next);
        else
            deselectAllRows();

        return true;
    }

    // Other keys go to focus movement and are not consumed here.
    return moveFocusForKey (key);
}

void Lyrn2_BankBrowser_FilteredList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (auto* lf = getBrowserLookAndFeel())
        lf->drawPatchListRow (row, g, width, height, (int) ((float) width * 0.75f), getDisplayName (row), selected);
}

std::unique_ptr<PatchListboxRowComponent> Lyrn2_BankBrowser_FilteredList::createRowComponent (int row)
{
    return std::make_unique<RowComponent> (*this, row);
}

void Lyrn2_BankBrowser_FilteredList::layerBankLoaded (Lyrn2_BankManager*, int)
{
    // Only posts an update, so no component is touched on the thread that calls it.
    triggerAsyncUpdate();
}

void Lyrn2_BankBrowser_FilteredList::bankLoadsFinished (Lyrn2_BankManager*)
{
    // A layer emptied by other means (a patch without a bank there, an undo)
    // leaves no row looking loaded either.
    if (getNumSelectedRows() > 0 && ! layerHasBank (layer))
        showNoBankLoaded();

    // Every visible row's component is updated, so the marks follow the load.
    updateContent();
}

void Lyrn2_BankBrowser_FilteredList::componentVisibilityChanged (juce::Component& component)
{
    // A list that becomes visible selects whatever its layer now plays.
    if (component.isVisible())
        selectLoadedBank();
}

//==============================================================================
Lyrn2_BankBrowser_FilteredList::RowComponent::RowComponent (Lyrn2_BankBrowser_FilteredList& list, int newRow)
    : PatchListboxRowComponent (list, newRow), bankList (list)
{
    // The heart is dropped so that the marks take its place.
    removeChildComponent (&heart);

    for (auto* mark : { &markA, &markB })
    {
        addChildComponent (*mark);
        // The marks are disabled and ignore the mouse, so a click on a mark reaches the row
        // beneath it.
        mark->setEnabled (false);
        mark->setInterceptsMouseClicks (false, false);
    }

    setMarkImages (juce::Colour (0xffffffff));
    wasFirstSelected = false;
    // Qualified because this runs inside the constructor, and it sets the marks' colour and
    // visibility for the first row.
    RowComponent::updateRow (newRow);
}

void Lyrn2_BankBrowser_FilteredList::RowComponent::setMarkImages (juce::Colour overlay)
{
    const auto set = [overlay] (juce::ImageButton& mark, const juce::Image& image)
    { mark.setImages (false, true, true, image, 1.0f, overlay, image, 1.0f, overlay, image, 1.0f, overlay); };

    set (markA, corvane::gui::EmbeddedImages::get ("letter-a.png"));
    set (markB, corvane::gui::EmbeddedImages::get ("letter-b.png"));
}

void Lyrn2_BankBrowser_FilteredList::RowComponent::updateRow (int newRow)
{
    // The first selected row gets black marks; every other row gets white ones.
    const bool first = bankList.getNumSelectedRows() > 0 && bankList.getSelectedRow (0) == newRow;

    if (first != wasFirstSelected || ! marksColoured)
        setMarkImages (first ? juce::Colour (0xff000000) : juce::Colour (0xffffffff));

    marksColoured = true;
    PatchListboxRowComponent::updateRow (newRow);

    // Visibility is set before placeMarks because A's position depends on whether B shows.
    markA.setVisible (bankList.isBankOnLayer (rowTree, 0));
    markB.setVisible (bankList.isBankOnLayer (rowTree, 1));
    placeMarks();
}

void Lyrn2_BankBrowser_FilteredList::RowComponent::placeMarks()
{
    // A alone takes B's place at the right; both show side by side.
    markB.setBoundsRelative (0.85f, 0.08f, 0.1f, 0.8f);
    // With B showing, A sits at 0.75 of the width, beside B at 0.85. With B hidden, A takes 0.85.
    markA.setBoundsRelative (markB.isVisible() ? 0.75f : 0.85f, 0.08f, 0.1f, 0.8f);
}

void Lyrn2_BankBrowser_FilteredList::RowComponent::resized()
{
    placeMarks();
}
