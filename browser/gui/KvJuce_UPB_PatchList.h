#pragma once

#include "browser/gui/KvJuce_UPB_List.h"
#include "library/KvJuce_UPB_MDL_Manager.h"

class PatchListboxRowComponent;

/** The patch column: one row per patch the tag columns and the search let
    through ("path", "favourite" and, in program-change mode, "multidrag").

    Selecting a row loads its patch through the metadata library; a second
    click on the loaded row loads it again; a double-click calls onDoubleClick
    (the first click has loaded). The column follows the patch loaded
    elsewhere without loading it again. Previous and next step through the
    rows from the loaded patch and stop at either end. In program-change mode
    clicks mark rows for dragging onto program-change slots and load nothing.

    Each row is drawn by the list and by a PatchListboxRowComponent over it
    (the favourite heart, the marks). Message thread only. */
class KvJuce_UPB_PatchList : public KvJuce_UPB_List,
                             public KvJuce_UPB_MDL_Manager::Listener
{
public:
    /** The library view's column: the popup holds "Delete Patch" and "Show Patch File". */
    KvJuce_UPB_PatchList (const juce::String& name, std::shared_ptr<juce::ValueTree> stateTree, const juce::Identifier& stateKey,
                          KvJuce_UniversalPatchManager* patchManager, KvJuce_UPB_MDL_Manager* library,
                          KvJuce_UPB_AlertManager* alertManager);

    /** A column without a metadata library and with an empty popup (the bank column's base). */
    explicit KvJuce_UPB_PatchList (const juce::String& name);

    ~KvJuce_UPB_PatchList() override;

    /** Appends a row unless one of that name exists; no update is triggered. */
    void addPatchRow (const juce::String& name, const juce::String& path, int favourite);
    /** 1 and 4 name ascending, 2 descending, 3 favourites first; then the
        loaded patch's row is selected again without loading. */
    void setSortType (int type);
    /** Selects the named row (the loaded patch's for an empty name) without
        loading it; clears the selection when there is none. */
    void selectPatchRow (const juce::String& name);
    /** Loads a random row other than the selected one. */
    void selectRandomPatch();

    /** Copies of the marked rows, sorted like the column. */
    juce::ValueTree buildMultiDragTree() const;
    void clearMultiDragMarks();
    int countMultiDragMarks() const;
    bool hasMultiDragMarks() const { return countMultiDragMarks() > 0; }

    /** Moves the row's patch to the trash through the library. */
    void deletePatchAt (int row);
    void deletePatchOf (const juce::ValueTree& row);
    /** Reveals the first selected row's patch file. */
    void showPatchFile();
    void showPatchFileOf (const juce::ValueTree& row);

    //==============================================================================
    void onRowSelected (int row) override;
    void selectPrevious (bool extend) override;
    void selectNext (bool extend) override;
    /** Adds "Delete Patch" and "Show Patch File". */
    void initListPopup() override;

    bool keyPressed (const juce::KeyPress&) override;
    void paintOverChildren (juce::Graphics&) override {}

    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRow) override;
    void handleAsyncUpdate() override;

    void patchSelected (juce::ValueTree& entry) override;

    //==============================================================================
    int multiDragAnchor = -1;
    std::function<void()> onDoubleClick;
    bool progChangeMode = false;
    int lastClickedRow = -1;
    /** The metadata-library entry of the loaded patch (the bank column: the bank row loading uses). */
    juce::ValueTree currentEntry;

    struct Favourites { static int compareElements (const juce::ValueTree&, const juce::ValueTree&); };

    /** The row of that text; -1 when there is none. */
    int indexOfRow (const juce::String& text) const;

protected:
    /** A new component for the row (the list box reuses it through updateRow). */
    virtual std::unique_ptr<PatchListboxRowComponent> createRowComponent (int row);
    /** Selects the row's patch through the metadata library, which loads it. */
    void loadRow (int row);

    juce::Random random;

    static constexpr int deleteItemId = 1, showFileItemId = 2;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_PatchList)
};
