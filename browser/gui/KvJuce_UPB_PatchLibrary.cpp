#include "browser/gui/KvJuce_UPB_PatchLibrary.h"

#include "browser/gui/BrowserIcon.h"
#include "browser/gui/KvJuce_UPB_AddCollectionMenu.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/KvJuce_UPB_Saving.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

#include <cmath>

namespace
{
const juce::Identifier libSelectedId ("selected");
const juce::Identifier libFavouriteId ("favourite");
const juce::Identifier libMultidragId ("multidrag");
const juce::Identifier libSearchTextId ("searchBarText");
const juce::Identifier libShowProgChangeId ("showProgChange");
} // namespace

KvJuce_UPB_PatchLibrary::KvJuce_UPB_PatchLibrary (juce::Array<juce::File>& dirs, KvJuce_UniversalPatchManager& patches,
                                                  std::shared_ptr<juce::ValueTree>& properties, KvJuce_UPB_AlertManager& alerts)
    : browserState (patches.getUPBProps()),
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
      refreshTask (&alerts),
      legacyTask (&alerts)
{
    mdlManager.addListener (this);

    addAndMakeVisible (collectionHeader);
    addAndMakeVisible (collectionList);
    collectionList.columnPosition = -1;
    collectionList.setMultipleSelectionEnabled (true);
    collectionList.initListPopup();
    collectionList.rows.addListener (this);

    for (auto [header, list] : { std::pair<KvJuce_UPB_ListHeader*, KvJuce_UPB_List*> { &categoryHeader, &categoryList },
                                 { &typesHeader, &typesList }, { &timbresHeader, &timbresList } })
    {
        addAndMakeVisible (header);
        addAndMakeVisible (list);
        list->setMultipleSelectionEnabled (true);
        list->rows.addListener (this);
    }

    addAndMakeVisible (patchHeader);
    patchHeader.showSearch = true;
    patchHeader.searchBar.addListener (this);
    patchHeader.searchBar.setText ((*guiProperties)[libSearchTextId].toString(), true);
    addAndMakeVisible (patchList);
    patchList.columnPosition = 1;
    patchList.rows.addListener (this);
    patchList.progChangeMode = (bool) (*guiProperties)[libShowProgChangeId];
    addAndMakeVisible (progChangeHeader);
    addAndMakeVisible (progChangeList);

    showProgChange = (bool) (*guiProperties)[libShowProgChangeId];
    patchList.progChangeMode = showProgChange;
    columnWidthUnit = showProgChange ? 0.1666f : 0.2f;
    resized();

    addAndMakeVisible (sortButton);
    setBrowserIcon (sortButton, "sort_icon.png");
    initSortTypesPopup();
    sortButton.onClick = [this] { sortMenu.show ([] (int) {}, &sortButton); };

    refreshTask.workFunction = [this] { patchManager.rebuildLibrary (&refreshTask); };
    refreshTask.completionFunction = [this] { finishRefresh (true); };
    legacyTask.workFunction = [this]
    {
        patchManager.importLegacyPatches (&legacyTask, savingPanel != nullptr ? savingPanel->saveLocation.getFullPathName() : juce::String());
    };
    legacyTask.completionFunction = [this] { finishRefresh (false); };

    for (auto [button, image] : { std::pair<juce::ImageButton*, const char*> { &refreshButton, "refresh_icon.PNG" },
                                  { &folderButton, "folder_icon.png" }, { &clearSlotsButton, "delete_icon.png" } })
    {
        addAndMakeVisible (button);
        setBrowserIcon (*button, image);
    }

    clearSlotsButton.onClick = [this] { askToClearSlots(); };

    for (auto [button, mode, key] : { std::tuple<juce::TextButton*, bool*, const char*> { &typesAndOrButton, &typesAndMode, "typeAndFilterState" },
                                      { &timbresAndOrButton, &timbresAndMode, "timbreAndFilterState" } })
    {
        addAndMakeVisible (button);
        button->setClickingTogglesState (true);
        const auto stored = browserState->getChildWithName ("AndOrStates")[key].toString();
        button->setToggleState (stored == "and", juce::dontSendNotification);
        setAndOrButton (*button, *mode, {});
    }

    typesAndOrButton.onClick = [this] { toggleTypesAndOr(); };
    timbresAndOrButton.onClick = [this] { toggleTimbresAndOr(); };

    addAndMakeVisible (whiteBorder);
    patchManager.addListener (this);
    restoreListStates();
}

KvJuce_UPB_PatchLibrary::~KvJuce_UPB_PatchLibrary()
{
    mdlManager.removeListener (this);

    for (auto* list : getTagColumns())
        list->rows.removeListener (this);

    patchList.rows.removeListener (this);
    patchManager.removeListener (this);
    patchHeader.searchBar.removeListener (this);
}

//==============================================================================
bool KvJuce_UPB_PatchLibrary::isColumnTree (const juce::ValueTree& tree) const
{
    for (auto* list : { &collectionList, &categoryList, &typesList, &timbresList, static_cast<const KvJuce_UPB_List*> (&patchList) })
        if (tree == list->rows)
            return true;

    return false;
}

void KvJuce_UPB_PatchLibrary::valueTreePropertyChanged (juce::ValueTree& row, const juce::Identifier& property)
{
    if (! isColumnTree (row.getParent()) || property == libMultidragId)
        return;

    if (property == libSelectedId)
    {
        populateCurrentTagArrays();
        const bool selected = (int) row.getProperty (libSelectedId, -1) != 0;

        if (! reselectRemainingTags (row, selected))
            applyTagSelection (row.getParent().getType(), row.getType().toString(), selected);
    }
    else if (property == libFavouriteId && ! showingFavourite)
    {
        if (onFavouriteChanged != nullptr)
            onFavouriteChanged (row[libFavouriteId].toString() == "1", row);
    }
}

void KvJuce_UPB_PatchLibrary::favouriteChanged (const juce::String& name, bool favourite)
{
    if (name.isEmpty())
        return;

    const juce::ScopedValueSetter<bool> quiet (showingFavourite, true);
    const auto flag = favourite ? 1 : 0;

    for (auto* filtered : { &collectionFiltered, &categoryFiltered, &typeFiltered, &timbreFiltered })
        if (auto entry = filtered->getChildWithProperty ("name", name); entry.isValid())
            entry.setProperty (libFavouriteId, flag, nullptr);

    if (auto row = patchList.rows.getChildWithName (name); row.isValid())
        row.setProperty (libFavouriteId, flag, nullptr);

    patchList.triggerAsyncUpdate();
}

bool KvJuce_UPB_PatchLibrary::reselectRemainingTags (juce::ValueTree& row, bool selected)
{
    for (auto [list, tags] : { std::pair<KvJuce_UPB_List*, juce::Array<juce::Identifier>*> { &typesList, &currentTypes },
                               { &timbresList, &currentTimbres } })
    {
        if (row.getParent() != list->rows || tags->isEmpty() || selected)
            continue;

        // A tag taken out: the column's filter is built again from those still selected.
        const auto column = list->rows.getType();
        const auto remaining = *tags;
        applyTagSelection (column, "ALL", false);

        for (const auto& tag : remaining)
            applyTagSelection (column, tag.toString(), true);

        return true;
    }

    return false;
}

void KvJuce_UPB_PatchLibrary::populateCurrentTagArrays()
{
    for (auto [list, tags] : { std::pair<KvJuce_UPB_List*, juce::Array<juce::Identifier>*> { &typesList, &currentTypes },
                               { &timbresList, &currentTimbres } })
    {
        tags->clearQuick();

        for (int i = 0; i < list->getNumSelectedRows(); ++i)
            if (const auto text = list->getRowText (list->getSelectedRow (i)); text.isNotEmpty())
                tags->add (juce::Identifier (text));
    }
}

void KvJuce_UPB_PatchLibrary::applyTagSelection (const juce::Identifier& column, const juce::String& tag, bool selected)
{
    // Placeholder until the tag filters land: every column lists the whole library.
    juce::ignoreUnused (selected);

    if (column == collectionList.rows.getType())
    {
        currentCollection = tag;
        collectionFiltered.copyPropertiesAndChildrenFrom (mdlManager.getLibraryTree(), nullptr);
        categoryFiltered.copyPropertiesAndChildrenFrom (collectionFiltered, nullptr);
        typeFiltered.copyPropertiesAndChildrenFrom (categoryFiltered, nullptr);
        timbreFiltered.copyPropertiesAndChildrenFrom (typeFiltered, nullptr);
        availableCategories.clear();
        availableTypes.clear();
        availableTimbres.clear();

        for (const auto& entry : collectionFiltered)
            collectEntryTags (entry);

        collectionList.sortRows (-1);
        const auto ids = [] (const juce::StringArray& a)
        {
            juce::Array<juce::Identifier> r;
            for (const auto& s : a)
                if (s.isNotEmpty())
                    r.add (s);
            return r;
        };
        categoryList.setItems (ids (availableCategories));
        typesList.setItems (ids (availableTypes));
        timbresList.setItems (ids (availableTimbres));
    }
    else if (column == categoryList.rows.getType())
    {
        currentCategory = tag;
    }
    else if (column == typesList.rows.getType())
    {
        currentType = tag;
    }
    else if (column == timbresList.rows.getType())
    {
        currentTimbre = tag;
        populatePatchList (true);
    }
}

void KvJuce_UPB_PatchLibrary::collectEntryTags (const juce::ValueTree& entry)
{
    const auto collection = entry["collection"].toString();

    if (collection.isNotEmpty() && ! collectionList.rows.getChildWithName (collection).isValid())
        collectionList.addItem (collection);

    if (const auto category = entry["category"].toString(); category.isNotEmpty())
        availableCategories.addIfNotAlreadyThere (category);

    for (auto [key, tags] : { std::pair<const char*, juce::StringArray*> { "types", &availableTypes }, { "timbres", &availableTimbres } })
        for (int i = 0; entry.hasProperty (key + juce::String (i)); ++i)
            if (const auto tag = entry[key + juce::String (i)].toString(); tag.isNotEmpty())
                tags->addIfNotAlreadyThere (tag);
}

//==============================================================================
void KvJuce_UPB_PatchLibrary::rebuildLibraryColumns()
{
    for (auto* list : { &collectionList, &categoryList, &typesList, &timbresList, static_cast<KvJuce_UPB_List*> (&patchList) })
    {
        list->rows.removeAllChildren (nullptr);
        list->triggerAsyncUpdate();
    }

    collectionList.addItem ("ALL");

    for (const auto& entry : mdlManager.getLibraryTree())
        collectEntryTags (entry);
}

void KvJuce_UPB_PatchLibrary::selectStoredRows (KvJuce_UPB_List& list, const juce::var& rows, bool deselectOthers)
{
    if (const auto* indices = rows.getArray())
    {
        for (const auto& index : *indices)
        {
            list.selectAndMark ((int) index, deselectOthers);
            list.scrollToEnsureRowIsOnscreen ((int) index);
        }
    }
}

void KvJuce_UPB_PatchLibrary::restoreListStates()
{
    rebuildLibraryColumns();

    for (auto* list : getTagColumns())
    {
        // Taken before the first row is touched: selecting writes the key again.
        const auto stored = (*guiProperties)[list->stateKey];
        list->flushPendingUpdate();
        list->unselectAll();
        selectStoredRows (*list, stored, list == &collectionList || list == &categoryList);
    }
}

void KvJuce_UPB_PatchLibrary::updateListboxesAfterSave (const juce::ValueTree& saved)
{
    for (auto* list : getTagColumns())
        selectStoredRows (*list, saved[list->stateKey], false);
}

void KvJuce_UPB_PatchLibrary::populatePatchList (bool fromTagFilter)
{
    patchList.rows.removeAllChildren (nullptr);
    patchList.triggerAsyncUpdate();
    const auto& source = fromTagFilter ? timbreFiltered : mdlManager.getLibraryTree();

    for (const auto& entry : source)
    {
        const auto name = entry["name"].toString();

        if (searchActive && ! name.containsIgnoreCase (searchText))
            continue;

        patchList.addPatchRow (name, entry["path"].toString(), entry[libFavouriteId].toString().getIntValue());
    }

    patchList.setSortType (patchList.sortType);
}

void KvJuce_UPB_PatchLibrary::refreshListBoxes()
{
    for (auto* list : getTagColumns())
        list->triggerAsyncUpdate();

    patchList.triggerAsyncUpdate();
}

void KvJuce_UPB_PatchLibrary::textEditorTextChanged (juce::TextEditor& editor)
{
    auto text = editor.getText();
    const bool wholeLibrary = text.startsWith ("~");

    if (wholeLibrary)
        text = text.substring (1);

    searchText = text;
    searchActive = searchText.isNotEmpty();
    populatePatchList (! wholeLibrary);
    guiProperties->setProperty (libSearchTextId, searchText, nullptr);
}

//==============================================================================
void KvJuce_UPB_PatchLibrary::initSortTypesPopup()
{
    int id = 1;

    for (const auto* text : { "A - Z", "Z - A", "Favourites" })
    {
        juce::PopupMenu::Item item (text);
        item.itemID = id;
        item.action = [this, id] { setSortType (id); };
        sortMenu.addItem (std::move (item));
        ++id;
    }

    setSortType ((int) browserState->getChildWithName ("PatchSortState")["id"]);
}

void KvJuce_UPB_PatchLibrary::setSortType (int id)
{
    patchList.setSortType (id);
    sortMenu.tickedItemId = id;
    browserState->getOrCreateChildWithName ("PatchSortState", nullptr).setProperty ("id", id, nullptr);
}

void KvJuce_UPB_PatchLibrary::setPopupItemHeight (float height)
{
    collectionList.getPopup().itemHeight = height;
    patchList.getPopup().itemHeight = height;
    sortMenu.itemHeight = height;
}

//==============================================================================
void KvJuce_UPB_PatchLibrary::setAndOrButton (juce::TextButton& button, bool& mode, const juce::String& key)
{
    mode = button.getToggleState();
    button.setButtonText (mode ? "AND" : "OR");

    if (key.isNotEmpty())
        guiProperties->setProperty (key, mode, nullptr);
}

void KvJuce_UPB_PatchLibrary::toggleAndOr (juce::TextButton& button, bool& mode, const juce::String& key, KvJuce_UPB_List& list)
{
    setAndOrButton (button, mode, key);
    browserState->getOrCreateChildWithName ("AndOrStates", nullptr).setProperty (key, mode ? "and" : "or", nullptr);

    juce::Array<int> selected;

    for (int i = 0; i < list.getNumSelectedRows(); ++i)
        selected.add (list.getSelectedRow (i));

    // The cascade runs again under the new mode.
    list.selectAndMark (0, true);

    for (auto row : selected)
        list.selectAndMark (row, false);
}

void KvJuce_UPB_PatchLibrary::toggleTypesAndOr()   { toggleAndOr (typesAndOrButton, typesAndMode, "typeAndFilterState", typesList); }
void KvJuce_UPB_PatchLibrary::toggleTimbresAndOr() { toggleAndOr (timbresAndOrButton, timbresAndMode, "timbreAndFilterState", timbresList); }

//==============================================================================
void KvJuce_UPB_PatchLibrary::finishRefresh (bool offerLegacy)
{
    rebuildLibraryColumns();
    collectionList.selectAndMark (0, true);

    if (savingPanel != nullptr)
        savingPanel->rebuildTagPickers();

    if (addCollectionMenu != nullptr)
        addCollectionMenu->rebuildExportList();

    if (! offerLegacy || ! launchLegacyPatchesDialogue())
        launchInvalidPatchesDialogue();
}

bool KvJuce_UPB_PatchLibrary::launchLegacyPatchesDialogue()
{
    return false;
}

bool KvJuce_UPB_PatchLibrary::launchInvalidPatchesDialogue()
{
    return false;
}

void KvJuce_UPB_PatchLibrary::askToClearSlots()
{
    const juce::Component::SafePointer<KvJuce_UPB_PatchLibrary> self (this);
    alertManager.createAndShowAlert ([self] (int button)
    {
        if (self == nullptr || button == 1)
            return;

        for (int i = 0; i < KvJuce_UPB_ProgramChangeList::numSlots; ++i)
            self->progChangeList.clearSlot (i);

        self->progChangeList.triggerAsyncUpdate();
    }, "WARNING", "Clear all Program Change assignments?\nThis action cannot be undone.", "Clear", "Cancel", "", false, false);
}

void KvJuce_UPB_PatchLibrary::patchesDeleted (juce::ValueTree&)
{
    // The entry handed over is looked up after the removal: never read it.
    const auto before = guiProperties->createCopy();
    auto& bar = patchList.getVerticalScrollBar();
    const auto range = bar.getMaximumRangeLimit() - bar.getCurrentRangeSize();
    const double fraction = range > 0.0 ? bar.getCurrentRangeStart() / range : 0.0;

    mdlManager.saveLibrary();
    mdlManager.loadLibrary();
    rebuildLibraryColumns();
    collectionList.selectAndMark (0, true);
    updateListboxesAfterSave (before);

    patchList.flushPendingUpdate();
    const auto newRange = bar.getMaximumRangeLimit() - bar.getCurrentRangeSize();
    bar.setCurrentRangeStart (juce::jmax (0.0, std::round (fraction * newRange)));
}

//==============================================================================
void KvJuce_UPB_PatchLibrary::lookAndFeelChanged()
{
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
        const auto& r = showProgChange ? b.shown : b.hidden;
        b.button.setBoundsRelative (r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }
}
