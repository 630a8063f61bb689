#pragma once

#include "browser/RefreshPatchesClass.h"
#include "browser/ScanLegacyPatchesClass.h"
#include "browser/gui/BrowserPopupMenu.h"
#include "browser/gui/KvJuce_UPB_ListHeader.h"
#include "browser/gui/KvJuce_UPB_PatchList.h"
#include "browser/gui/KvJuce_UPB_ProgramChangeList.h"
#include "library/KvJuce_UniversalPatchManager.h"

#include <array>
#include <functional>
#include <memory>

class KvJuce_UPB_AddCollectionMenu;
class KvJuce_UPB_AlertManager;
class KvJuce_UPB_Saving;
class Lyrn2_PatchBrowser_PatchInfoDisplay;

/** The patch library view: the Collection, Category, Types and Timbres
    columns narrow the metadata library column by column, the Patch column
    lists what is left (narrowed further by its search field), and the
    Program Change column shows the slots when the browser asks for it.

    Choosing a tag filters every column to its right; Types and Timbres
    combine their tags with AND or OR. The view also owns the sort menu, the
    library refresh ("REFRESHING...") and legacy conversion ("CONVERTING...")
    tasks and the alerts about what a refresh found. The patch column is the
    patch manager's browse list, so previous and next follow it. Message
    thread, except the two tasks' work. */
class KvJuce_UPB_PatchLibrary : public juce::Component,
                                public juce::ValueTree::Listener,
                                public juce::TextEditor::Listener,
                                public KvJuce_UniversalPatchManager::Listener,
                                public KvJuce_UPB_MDL_Manager::Listener
{
public:
    KvJuce_UPB_PatchLibrary (juce::Array<juce::File>& directories, KvJuce_UniversalPatchManager& patchManager,
                             std::shared_ptr<juce::ValueTree>& guiProperties, KvJuce_UPB_AlertManager& alertManager);
    ~KvJuce_UPB_PatchLibrary() override;

    /** Empties the columns and refills the Collection column from the library. */
    void rebuildLibraryColumns();
    /** Rebuilds the columns and selects the rows stored in the GUI properties. */
    void restoreListStates();
    /** Selects the rows stored in a copy of the GUI properties, adding to the selection. */
    void updateListboxesAfterSave (const juce::ValueTree& savedProperties);
    /** Refills the patch column from the filtered set (or the whole library)
        through the search, sorts it and makes it the browse list. */
    void populatePatchList (bool fromTagFilter);
    void refreshListBoxes();
    void setSortType (int id);
    void setPopupItemHeight (float height);

    /** Offer to convert the legacy presets the last refresh found; false when there were none. */
    virtual bool launchLegacyPatchesDialogue();
    /** Report duplicates, then offer to trash invalid files; false when there were neither. */
    bool launchInvalidPatchesDialogue();

    /** A patch's favourite flag, written to its file and the library, in the
        filtered sets and the patch column's row (without handing the row's
        change to onFavouriteChanged); the column redraws. */
    void favouriteChanged (const juce::String& name, bool favourite);

    /** Collection, Category, Types and Timbres. */
    std::array<KvJuce_UPB_List*, 4> getTagColumns() noexcept { return { &collectionList, &categoryList, &typesList, &timbresList }; }

    //==============================================================================
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void patchesDeleted (juce::ValueTree&) override;

    //==============================================================================
    std::function<void (bool isFavourite, juce::ValueTree& row)> onFavouriteChanged;
    std::shared_ptr<juce::ValueTree> browserState;
    KvJuce_UniversalPatchManager& patchManager;
    KvJuce_UPB_AlertManager& alertManager;
    KvJuce_UPB_MDL_Manager& mdlManager;
    KvJuce_UPB_AddCollectionMenu* addCollectionMenu = nullptr;
    KvJuce_UPB_Saving* savingPanel = nullptr;
    Lyrn2_PatchBrowser_PatchInfoDisplay* patchInfoDisplay = nullptr;
    std::shared_ptr<juce::ValueTree>& guiProperties;

    juce::ValueTree collectionFiltered { "Col_FVT" }, categoryFiltered { "Cat_FVT" }, typeFiltered { "Type_FVT" },
                    timbreFiltered { "Timbre_FVT" };
    juce::String currentCollection, currentCategory, currentType, currentTimbre;
    juce::Array<juce::Identifier> currentTypes, currentTimbres;

    KvJuce_UPB_ListHeader collectionHeader { "Collection" };
    KvJuce_UPB_List collectionList;
    KvJuce_UPB_ListHeader categoryHeader { "Category" };
    KvJuce_UPB_List categoryList;
    KvJuce_UPB_ListHeader typesHeader { "Types" };
    KvJuce_UPB_List typesList;
    KvJuce_UPB_ListHeader timbresHeader { "Timbres" };
    KvJuce_UPB_List timbresList;
    KvJuce_UPB_ListHeader patchHeader { "Patch" };
    KvJuce_UPB_PatchList patchList;
    KvJuce_UPB_ListHeader progChangeHeader { "Program Change" };
    KvJuce_UPB_ProgramChangeList progChangeList;
    bool showProgChange = false;

    juce::Array<juce::File>& directories;
    juce::StringArray availableCategories, availableTypes, availableTimbres;
    juce::String searchText;
    bool searchActive = false;
    BrowserPopupMenu sortMenu;
    juce::ImageButton sortButton, refreshButton, folderButton, clearSlotsButton;
    float columnWidthUnit = 0.2f;
    ThreadTasks::RefreshPatchesClass refreshTask;
    ThreadTasks::ScanLegacyPatchesClass legacyTask;
    bool showingFavourite = false;
    bool typesAndMode = false;
    juce::TextButton typesAndOrButton;
    bool timbresAndMode = false;
    juce::TextButton timbresAndOrButton;

    /** A white line along the right edge of the Timbres column. */
    class WhiteBorder : public juce::Component
    {
    public:
        WhiteBorder() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;
    };

    WhiteBorder whiteBorder;

protected:
    void applyTagSelection (const juce::Identifier& column, const juce::String& tag, bool selected);
    bool reselectRemainingTags (juce::ValueTree& row, bool selected);
    void populateCurrentTagArrays();
    void collectEntryTags (const juce::ValueTree& entry);
    void initSortTypesPopup();
    void setAndOrButton (juce::TextButton& button, bool& mode, const juce::String& key);
    void toggleTypesAndOr();
    void toggleTimbresAndOr();
    void toggleAndOr (juce::TextButton& button, bool& mode, const juce::String& key, KvJuce_UPB_List& list);
    void askToClearSlots();
    void finishRefresh (bool offerLegacy);
    void selectStoredRows (KvJuce_UPB_List& list, const juce::var& rows, bool deselectOthers);
    bool isColumnTree (const juce::ValueTree& tree) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_PatchLibrary)
};
