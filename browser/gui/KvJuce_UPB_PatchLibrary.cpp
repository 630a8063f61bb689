/*
 * The library view: collection, category, types and timbres columns, a patch list and a
 * program-change list, laid out side by side on top of the library filter base. The constructor
 * hands each column's rows tree to the filter, wires the search field, sort menu, AND/OR switches
 * and background refresh and legacy-import tasks, lays everything out, then registers with the
 * patch manager and restores stored selections. A finished refresh rebuilds the columns, selects
 * collection row 0, rebuilds the saving panel's and collection menu's lists, and then offers
 * legacy conversion or reports invalid and duplicate patches. Column selections are stored in
 * guiProperties under each list's state key.
 */
#include "browser/gui/KvJuce_UPB_PatchLibrary.h"

#include "browser/BrowserKeys.h"
#include "browser/gui/BrowserIcon.h"
#include "browser/gui/KvJuce_UPB_AddCollectionMenu.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/KvJuce_UPB_Saving.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

#include <cmath>

KvJuce_UPB_PatchLibrary::KvJuce_UPB_PatchLibrary (juce::Array<juce::File>& dirs, KvJuce_UniversalPatchManager& patches,
                                                  std::shared_ptr<juce::ValueTree>& properties, KvJuce_UPB_AlertManager& alerts)
    : KvJuce_UPB_LibraryFilter (patches.getLibrary().getLibraryTree(), patches.getUPBProps(), properties),
      browserState (patches.getUPBProps()),
      patchManager (patches),
      alertManager (alerts),
      mdlManager (patches.getLibrary()),
      guiProperties (properties),
      collectionList ("Col_VT", properties, "colLBState", &patches, &mdlManager, &alerts),
      categoryList ("Cat_VT", properties, "catLBState", &patches, &mdlManager, &alerts),
      typesList ("Type_VT", properties, "typLBState", &patches, &mdlManager, &alerts),
      timbresList ("Timbre_VT", properties, "timLBState", &patches, &mdlManager, &alerts),
      patchList ("Patch_VT", properties, "patchLBState", &patches, &mdlManager, &alerts),
      progChangeList (alerts, patches),
      directories (dirs),
      refreshTask (&alerts, &patches.getBackgroundWork()),
      legacyTask (&alerts, &patches.getBackgroundWork())
{
    mdlManager.addListener (this);

    addAndMakeVisible (collectionHeader);
    addAndMakeVisible (collectionList);
    // Leftmost, so Left does not move focus out of it. It is the only column given the
    // Export/Rename popup.
    collectionList.columnPosition = -1;
    collectionList.setMultipleSelectionEnabled (true);
    collectionList.initListPopup();

    for (auto [header, list] : { std::pair<KvJuce_UPB_ListHeader*, KvJuce_UPB_List*> { &categoryHeader, &categoryList },
                                 { &typesHeader, &typesList }, { &timbresHeader, &timbresList } })
    {
        addAndMakeVisible (header);
        addAndMakeVisible (list);
        list->setMultipleSelectionEnabled (true);
    }

    for (int c = 0; c < numTagColumns; ++c)
        setColumnRows ((Column) c, listFor ((Column) c).rows);

    setPatchRows (patchList.rows);

    addAndMakeVisible (patchHeader);
    patchHeader.showSearch = true;
    patchHeader.searchBar.addListener (this);
    // The listener is added first so this restored text, sent with notification, reaches
    // setSearchFieldText.
    patchHeader.searchBar.setText ((*guiProperties)[BrowserKeys::searchBarText].toString(), true);
    addAndMakeVisible (patchList);
    patchList.columnPosition = 1;
    // Watches the patch rows for favourite changes; removed again in the destructor.
    patchList.rows.addListener (&favouriteWatcher);
    addAndMakeVisible (progChangeHeader);
    addAndMakeVisible (progChangeList);

    showProgChange = (bool) (*guiProperties)[BrowserKeys::showProgChange];
    patchList.progChangeMode = showProgChange;
    // Six column factors sum to 6.0, so 0.1666 fills about the whole width. Without program
    // change, the first five columns sum to 5.0 at 0.2, and the program-change column starts at
    // the right edge, out of sight.
    columnWidthUnit = showProgChange ? 0.1666f : 0.2f;

    addAndMakeVisible (sortButton);
    setBrowserIcon (sortButton, "sort_icon.png");
    initSortTypesPopup();
    // Each menu item carries its own action, so the show callback does nothing.
    sortButton.onClick = [this] { sortMenu.show ([] (int) {}, &sortButton); };

    // Each run's work is prepared on the message thread when it starts.
    refreshTask.workFunction = [this] { return patchManager.prepareLibraryRebuild(); };
    refreshTask.completionFunction = [this] { finishRefresh (true); };
    // The legacy run passes false so it never offers conversion again; afterwards it offers to
    // list the folder it converted into.
    legacyTask.completionFunction = [this]
    {
        finishRefresh (false);
        offerToListConversionFolder();
    };

    for (auto [button, image] : { std::pair<juce::ImageButton*, const char*> { &refreshButton, "refresh_icon.PNG" },
                                  { &folderButton, "folder_icon.png" }, { &clearSlotsButton, "delete_icon.png" } })
    {
        addAndMakeVisible (button);
        setBrowserIcon (*button, image);
    }

    clearSlotsButton.onClick = [this] { askToClearSlots(); };

    for (auto [button, column] : { std::pair<juce::TextButton*, Column> { &typesAndOrButton, typesColumn },
                                   { &timbresAndOrButton, timbresColumn } })
    {
        addAndMakeVisible (button);
        button->setClickingTogglesState (true);
        button->setToggleState (isAndMode (column), juce::dontSendNotification);
        showAndOrMode (*button);
        // The pointer and column are captured by copy, one pair per switch.
        button->onClick = [this, button = button, column = column]
        {
            showAndOrMode (*button);
            setAndMode (column, button->getToggleState());
        };
    }

    addAndMakeVisible (whiteBorder);
    // Laid out once every child is in: a child without its parent yet sizes
    // against the screen (and finds none on a machine without a display).
    resized();
    patchManager.addListener (this);
    // Restored last, after layout and registration.
    restoreListStates();
}

KvJuce_UPB_PatchLibrary::~KvJuce_UPB_PatchLibrary()
{
    mdlManager.removeListener (this);

    patchList.rows.removeListener (&favouriteWatcher);
    patchManager.removeListener (this);
    patchHeader.searchBar.removeListener (this);
}

//==============================================================================
KvJuce_UPB_List& KvJuce_UPB_PatchLibrary::listFor (Column column) const
{
    const auto lists = const_cast<KvJuce_UPB_PatchLibrary*> (this)->getTagColumns();
    // An out-of-range column is clamped to the nearest end.
    return *lists[(size_t) juce::jlimit (0, (int) numTagColumns - 1, (int) column)];
}

void KvJuce_UPB_PatchLibrary::setColumnItems (Column column, const juce::Array<juce::Identifier>& tags)
{
    listFor (column).setItems (tags);
}

void KvJuce_UPB_PatchLibrary::selectColumnRows (Column column, const juce::Array<int>& rows)
{
    auto& list = listFor (column);

    // The first index replaces the selection; the rest extend it.
    for (int i = 0; i < rows.size(); ++i)
        list.selectAndMark (rows[i], i == 0);
}

juce::Array<int> KvJuce_UPB_PatchLibrary::getSelectedColumnRows (Column column) const
{
    auto& list = listFor (column);
    juce::Array<int> rows;

    for (int i = 0; i < list.getNumSelectedRows(); ++i)
        rows.add (list.getSelectedRow (i));

    // Ascending, whatever order the rows were selected in.
    rows.sort();
    return rows;
}

void KvJuce_UPB_PatchLibrary::addCollectionItem (const juce::String& collection)
{
    collectionList.addItem (collection);
}

void KvJuce_UPB_PatchLibrary::collectionRowsRefreshed()
{
    collectionList.sortRows (-1);
}

void KvJuce_UPB_PatchLibrary::patchRowsRebuilt()
{
    patchList.triggerAsyncUpdate();
    patchList.selectPatchRow ({});
    // Previous and next, from the header or MIDI, follow what the column shows.
    patchManager.setBrowseList (patchList.rows);
}

void KvJuce_UPB_PatchLibrary::FavouriteWatcher::valueTreePropertyChanged (juce::ValueTree& row, const juce::Identifier& property)
{
    // Skips changes this view makes itself (showing is set), rows of other trees, and the case of
    // no handler. Only the string "1" counts as a favourite.
    if (property == BrowserKeys::favourite && ! showing && row.getParent() == view.patchList.rows && view.onFavouriteChanged != nullptr)
        view.onFavouriteChanged (row[BrowserKeys::favourite].toString() == "1", row);
}

void KvJuce_UPB_PatchLibrary::favouriteChanged (const juce::String& name, bool favourite)
{
    // The filtered sets hold the library's own entries, which already carry the flag.
    if (name.isEmpty())
        return;

    // Matched by the row's type, which is its text.
    if (auto row = patchList.rows.getChildWithName (name); row.isValid())
    {
        // Raised for this one write so the watcher does not send the change back through
        // onFavouriteChanged.
        const juce::ScopedValueSetter<bool> quiet (favouriteWatcher.showing, true);
        row.setProperty (BrowserKeys::favourite, favourite ? 1 : 0, nullptr);
    }

    // Repainted even when no row matched.
    patchList.triggerAsyncUpdate();
}

//==============================================================================
void KvJuce_UPB_PatchLibrary::rebuildLibraryColumns()
{
    rebuildColumns();

    for (auto* list : { &collectionList, &categoryList, &typesList, &timbresList, static_cast<KvJuce_UPB_List*> (&patchList) })
        list->triggerAsyncUpdate();
}

void KvJuce_UPB_PatchLibrary::selectStoredRows (KvJuce_UPB_List& list, const juce::var& rows, bool deselectOthers)
{
    // A stored value that is not an array, such as a missing key, selects nothing.
    if (const auto* indices = rows.getArray())
    {
        // Only the first row replaces the selection: the others join it.
        for (int i = 0; i < indices->size(); ++i)
        {
            const int index = (*indices)[i];
            list.selectAndMark (index, deselectOthers && i == 0);
            // Each row is scrolled to in turn, so the last index ends up in view.
            list.scrollToEnsureRowIsOnscreen (index);
        }
    }
}

void KvJuce_UPB_PatchLibrary::restoreListStates()
{
    // Taken before any row is touched: a column's selection runs the cascade,
    // whose lists to its right store their fresh "ALL" under their keys.
    const auto stored = guiProperties->createCopy();
    rebuildLibraryColumns();

    for (auto* list : getTagColumns())
    {
        // Flushed so the rows exist before stored indices are selected against them.
        list->flushPendingUpdate();
        list->unselectAll();
        // Only collection and category replace the selection. Stored rows for types and timbres
        // join whatever the cascade has left selected there.
        selectStoredRows (*list, stored[list->stateKey], list == &collectionList || list == &categoryList);
    }
}

void KvJuce_UPB_PatchLibrary::updateListboxesAfterSave (const juce::ValueTree& saved)
{
    // Saved rows are added without deselecting anything.
    for (auto* list : getTagColumns())
        selectStoredRows (*list, saved[list->stateKey], false);
}

void KvJuce_UPB_PatchLibrary::refreshListBoxes()
{
    for (auto* list : getTagColumns())
        list->triggerAsyncUpdate();

    patchList.triggerAsyncUpdate();
}

void KvJuce_UPB_PatchLibrary::textEditorTextChanged (juce::TextEditor& editor)
{
    setSearchFieldText (editor.getText());
}

//==============================================================================
void KvJuce_UPB_PatchLibrary::initSortTypesPopup()
{
    int id = 1;

    for (const auto* text : { "A - Z", "Z - A", "Favourites" })
    {
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        item.action = BrowserPopupMenu::guardedAction (*this, [this, id] { setSortType (id); });
        sortMenu.addItem (std::move (item));
        ++id;
    }

    setSortType (getSortType());
}

void KvJuce_UPB_PatchLibrary::setSortType (int id)
{
    patchList.sortType = id;
    sortMenu.tickedItemId = id;
    KvJuce_UPB_LibraryFilter::setSortType (id);
}

void KvJuce_UPB_PatchLibrary::setPopupItemHeight (float height)
{
    collectionList.getPopup().itemHeight = height;
    patchList.getPopup().itemHeight = height;
    sortMenu.itemHeight = height;
}

//==============================================================================
void KvJuce_UPB_PatchLibrary::showAndOrMode (juce::TextButton& button)
{
    button.setButtonText (button.getToggleState() ? "AND" : "OR");
}

//==============================================================================
void KvJuce_UPB_PatchLibrary::requestRefresh()
{
    // Requests made during a run collapse into a single flag and so into a single rerun.
    if (refreshTask.isBusy())
        refreshAgain = true;
    else
        refreshTask.launchThread();
}

void KvJuce_UPB_PatchLibrary::finishRefresh (bool offerLegacy)
{
    // The alerts wait for the refresh that follows.
    if (offerLegacy && std::exchange (refreshAgain, false))
    {
        // The flag is already cleared, so the next completion finishes normally unless another
        // request arrives meanwhile.
        rebuildLibraryColumns();
        refreshTask.launchThread();
        return;
    }

    rebuildLibraryColumns();
    // Collection row 0 replaces any collection selection.
    collectionList.selectAndMark (0, true);

    if (savingPanel != nullptr)
        savingPanel->rebuildTagPickers();

    if (addCollectionMenu != nullptr)
        addCollectionMenu->rebuildExportList();

    // A refresh run shows the legacy dialogue when there are legacy patches and otherwise the
    // invalid/duplicate one. The legacy run goes straight to the invalid/duplicate one.
    if (! offerLegacy || ! launchLegacyPatchesDialogue())
        launchInvalidPatchesDialogue();
}

void KvJuce_UPB_PatchLibrary::showLibraryAlert (const KvJuce_UPB_LibraryAlerts::Alert& alert, std::function<void()> onFirstButton)
{
    // Only button 0 runs the action; any other result just dismisses.
    alertManager.createAndShowAlert ([onFirstButton] (int button)
    {
        if (button == 0 && onFirstButton != nullptr)
            onFirstButton();
    }, alert.title, alert.message, alert.buttons[0], alert.buttons[1], alert.buttons[2], false, false);
}

void KvJuce_UPB_PatchLibrary::launchLegacyConversion()
{
    // A request while a conversion runs is ignored.
    if (legacyTask.isBusy())
        return;

    const auto folder = savingPanel != nullptr ? savingPanel->saveLocation.getFullPathName() : juce::String();
    // A relative or empty path leaves no folder, which offerToListConversionFolder then skips.
    conversionFolder = juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File();
    legacyTask.workFunction = [this, folder] { return patchManager.prepareLegacyImport (folder); };
    legacyTask.launchThread();
}

void KvJuce_UPB_PatchLibrary::offerToListConversionFolder()
{
    // Its patches are in the library until the next refresh, as a patch saved
    // there is; listed, the folder keeps them there.
    const auto folder = std::exchange (conversionFolder, juce::File());

    // The folder is taken and cleared, so it is offered once at most.
    if (folder == juce::File() || ! folder.isDirectory() || addCollectionMenu == nullptr
        || KvJuce_UPB_AddCollectionMenu::isDirectoryCovered (folder, directories))
        return;

    const juce::Component::SafePointer<KvJuce_UPB_PatchLibrary> self (this);
    showLibraryAlert (KvJuce_UPB_LibraryAlerts::addDirectory(), [self, folder]
    {
        if (self == nullptr || self->addCollectionMenu == nullptr)
            return;

        self->addCollectionMenu->addDirectory (folder);
        // The folder is added, then a refresh is requested so the library includes it.
        self->requestRefresh();
    });
}

bool KvJuce_UPB_PatchLibrary::launchLegacyPatchesDialogue()
{
    const auto count = mdlManager.getLegacyList().size();

    if (count == 0)
        return false;

    const juce::Component::SafePointer<KvJuce_UPB_PatchLibrary> self (this);
    showLibraryAlert (KvJuce_UPB_LibraryAlerts::legacy (count), [self]
    {
        if (self != nullptr)
            self->launchLegacyConversion();
    });
    return true;
}

bool KvJuce_UPB_PatchLibrary::launchInvalidPatchesDialogue()
{
    const auto& duplicates = mdlManager.getDuplicateList();
    const auto& invalid = mdlManager.getInvalidList();

    // Both alerts can show after the same refresh.
    if (! duplicates.empty())
        showLibraryAlert (KvJuce_UPB_LibraryAlerts::duplicatesFound (duplicates), {});

    if (! invalid.empty())
    {
        // Only what the alert lists goes to the bin, whatever a rebuild finds meanwhile.
        auto* library = &mdlManager;
        showLibraryAlert (KvJuce_UPB_LibraryAlerts::invalidFound (invalid), [library, shown = invalid] { library->trashInvalidFiles (shown); });
    }

    return ! duplicates.empty() || ! invalid.empty();
}

void KvJuce_UPB_PatchLibrary::askToClearSlots()
{
    const juce::Component::SafePointer<KvJuce_UPB_PatchLibrary> self (this);
    alertManager.createAndShowAlert ([self] (int button)
    {
        // Every result other than 1, the Cancel button, clears the slots.
        if (self != nullptr && button != 1)
            self->progChangeList.clearAllSlots();
    }, "WARNING", "Clear all Program Change assignments?\nThis action cannot be undone.", "Clear", "Cancel", "", false, false);
}

void KvJuce_UPB_PatchLibrary::patchesDeleted (juce::ValueTree&)
{
    // The entry handed over is looked up after the removal: never read it.
    const auto before = guiProperties->createCopy();
    auto& bar = patchList.getVerticalScrollBar();
    const auto range = bar.getMaximumRangeLimit() - bar.getCurrentRangeSize();
    // The scroll position is kept as a fraction of the scrollable range. A limit of 1000, a
    // visible size of 200 and a start of 400 give 0.5; with a new limit of 600 the start becomes
    // 0.5 x 400 = 200.
    const double fraction = range > 0.0 ? bar.getCurrentRangeStart() / range : 0.0;

    mdlManager.saveLibrary();
    // The library is saved and then reloaded so the columns rebuild from what was written.
    mdlManager.loadLibrary();
    rebuildLibraryColumns();
    collectionList.selectAndMark (0, true);
    // Selections are re-added from the copy taken before anything changed.
    updateListboxesAfterSave (before);

    // Flushed so the new row count sets the bar's limits before the position is restored.
    patchList.flushPendingUpdate();
    const auto newRange = bar.getMaximumRangeLimit() - bar.getCurrentRangeSize();
    bar.setCurrentRangeStart (juce::jmax (0.0, std::round (fraction * newRange)));
}

//==============================================================================
void KvJuce_UPB_PatchLibrary::lookAndFeelChanged()
{
    // Only the browser's own look-and-feel provides the font for the search text.
    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        patchHeader.searchBar.applyFontToAllText (lf->getStyleSheet().getDefaultFont());
}

void KvJuce_UPB_PatchLibrary::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (getLocalBounds().expanded (1));
}

void KvJuce_UPB_PatchLibrary::WhiteBorder::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffffffff));
    // A 2 px white strip down the right edge; its bounds are the timbres list's, so it marks that
    // column's right side.
    g.fillRect ((float) getWidth() - 2.0f, 0.0f, 2.0f, (float) getHeight());
}

void KvJuce_UPB_PatchLibrary::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight(), u = columnWidthUnit;
    const int headerHeight = (int) (h * 0.1f), listHeight = (int) (h - h * 0.1f);
    const struct
    {
        juce::Component& header;
        juce::Component& list;
        float factor;
    } columns[] = { { collectionHeader, collectionList, 0.925f }, { categoryHeader, categoryList, 0.925f },
                    { typesHeader, typesList, 0.925f },           { timbresHeader, timbresList, 0.925f },
                    { patchHeader, patchList, 1.3f },             { progChangeHeader, progChangeList, 1.0f } };
    int headerX = 0, listX = 0;

    for (const auto& c : columns)
    {
        // At a width of 1000 with the unit 0.1666, the tag columns come to 154, the patch column
        // to 216 and the program-change column to 166, totalling 998. Header x follows each
        // header's right edge and list x sums the widths, so both advance together.
        const int width = (int) (w * u * c.factor);
        c.header.setBounds (headerX, 0, width, headerHeight);
        c.list.setBounds (listX, headerHeight, width, listHeight);
        headerX = c.header.getRight();
        listX += width;
    }

    whiteBorder.setBounds (timbresList.getBounds());

    const struct
    {
        juce::Component& button;
        juce::Rectangle<float> hidden, shown;
    } buttons[] = {
        { sortButton, { 0.955f, 0.025f, 0.04f, 0.05f }, { 0.7958015f, 0.025f, 0.0416f, 0.05f } },
        { folderButton, { 0.00925f, 0.025f, 0.05f, 0.05f }, { 0.007708025f, 0.025f, 0.04f, 0.05f } },
        { refreshButton, { 0.124875f, 0.025f, 0.05f, 0.05f }, { 0.10405834f, 0.025f, 0.04f, 0.05f } },
        { typesAndOrButton, { 0.485625f, 0.025f, 0.025f, 0.05f }, { 0.4046713f, 0.025f, 0.0208f, 0.05f } },
        { timbresAndOrButton, { 0.925f * 0.73f, 0.025f, 0.025f, 0.05f }, { 0.7708025f * 0.73f, 0.025f, 0.0208f, 0.05f } },
        { clearSlotsButton, { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.97f, 0.025f, 0.025f, 0.05f } },
    };

    for (const auto& b : buttons)
    {
        // Every button has fixed relative bounds for each mode; the clear button has zero size
        // while program change is hidden.
        const auto& r = showProgChange ? b.shown : b.hidden;
        b.button.setBoundsRelative (r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    // The AND/OR switches stand over their columns' titles: "Timbres" ran
    // into its switch.
    for (auto [header, button] : { std::pair { &typesHeader, &typesAndOrButton }, std::pair { &timbresHeader, &timbresAndOrButton } })
    {
        // The span is widened by a fifth of the button (at least 2 px) and converted to header
        // coordinates. A button at x 400, 25 wide, over a header at x 370 gives a gap of 5 and the
        // span [25, 60).
        const auto gap = juce::jmax (2, button->getWidth() / 5);
        header->keepTitleClearOf ({ button->getX() - header->getX() - gap, button->getRight() - header->getX() + gap });
    }
}
