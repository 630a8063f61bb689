#pragma once

#include "browser/KvJuce_UPB_LibraryAlerts.h"
#include "browser/KvJuce_UPB_LibraryFilter.h"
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
                                public juce::TextEditor::Listener,
                                public KvJuce_UniversalPatchManager::Listener,
                                public KvJuce_UPB_MDL_Manager::Listener,
                                public KvJuce_UPB_LibraryFilter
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
    void refreshListBoxes();
    void setSortType (int id);
    void setPopupItemHeight (float height);

    /** Starts the library refresh; asked during one, another follows it, so
        that what changed meanwhile (a folder chosen late) is scanned too. */
    void requestRefresh();

    /** Offer to convert the legacy presets the last refresh found; false when there were none. */
    virtual bool launchLegacyPatchesDialogue();
    /** Report duplicates, then offer to trash invalid files; false when there were neither. */
    bool launchInvalidPatchesDialogue();

    /** A patch's favourite flag, written to its file and the library, in the
        patch column's row (without handing the row's change to
        onFavouriteChanged); the column redraws. */
    void favouriteChanged (const juce::String& name, bool favourite);

    /** Collection, Category, Types and Timbres. */
    std::array<KvJuce_UPB_List*, 4> getTagColumns() noexcept { return { &collectionList, &categoryList, &typesList, &timbresList }; }

    //==============================================================================
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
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
    BrowserPopupMenu sortMenu;
    juce::ImageButton sortButton, refreshButton, folderButton, clearSlotsButton;
    float columnWidthUnit = 0.2f;
    ThreadTasks::RefreshPatchesClass refreshTask;
    ThreadTasks::ScanLegacyPatchesClass legacyTask;
    juce::TextButton typesAndOrButton, timbresAndOrButton;
    bool refreshAgain = false;
    juce::File conversionFolder; // where the running conversion writes

    /** A white line along the right edge of the Timbres column. */
    class WhiteBorder : public juce::Component
    {
    public:
        WhiteBorder() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;
    };

    WhiteBorder whiteBorder;

protected:
    // The filter's row work, done by the lists.
    void setColumnItems (Column, const juce::Array<juce::Identifier>& tags) override;
    void selectColumnRows (Column, const juce::Array<int>& rows) override;
    juce::Array<int> getSelectedColumnRows (Column) const override;
    void addCollectionItem (const juce::String& collection) override;
    void collectionRowsRefreshed() override;
    void patchRowsRebuilt() override;

    KvJuce_UPB_List& listFor (Column column) const;
    void initSortTypesPopup();
    void showAndOrMode (juce::TextButton& button);
    void askToClearSlots();
    void showLibraryAlert (const KvJuce_UPB_LibraryAlerts::Alert&, std::function<void()> onFirstButton);
    /** Converts the legacy presets the last refresh found into the save location (empty: the User folder). */
    void launchLegacyConversion();
    void finishRefresh (bool offerLegacy);
    /** After a conversion into a folder outside the directory list: the
        question a save there asks. */
    void offerToListConversionFolder();
    void selectStoredRows (KvJuce_UPB_List& list, const juce::var& rows, bool deselectOthers);

    /** Hands a patch row's favourite flag to onFavouriteChanged. */
    struct FavouriteWatcher : juce::ValueTree::Listener
    {
        explicit FavouriteWatcher (KvJuce_UPB_PatchLibrary& v) : view (v) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        KvJuce_UPB_PatchLibrary& view;
        /** Set while the view shows a flag already written. */
        bool showing = false;
    };

    FavouriteWatcher favouriteWatcher { *this };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_PatchLibrary)
};
