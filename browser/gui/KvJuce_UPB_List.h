#pragma once

#include "browser/gui/BrowserPopupMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KvJuce_UniversalPatchManager;
class KvJuce_UPB_MDL_Manager;
class KvJuce_UPB_AlertManager;
class KvJuce_UPB_LookAndFeel;

/** A browser column: a list box that is its own model and shows one row per
    child of the rows tree (the child's type is the row's text).

    A tag column's row 0 is "ALL", which stands for no filter and is never
    selected together with a tag. Every selection change is mirrored into the
    rows' "selected" flags (the library view listens to them, synchronously)
    and the selected indices are stored in the browser's state tree under the
    column's key, so a rebuild can restore them. Left and right move the focus
    to the neighbouring column. The visible refresh is always deferred to the
    asynchronous update. Message thread only. */
class KvJuce_UPB_List : public juce::ListBox,
                        public juce::ListBoxModel,
                        public juce::AsyncUpdater
{
public:
    /** A list with a private state tree ("props", key "state") and no managers. */
    explicit KvJuce_UPB_List (const juce::String& name);

    /** A library-view column, storing its selection in the shared state tree. */
    KvJuce_UPB_List (const juce::String& name, std::shared_ptr<juce::ValueTree> stateTree, const juce::Identifier& stateKey,
                     KvJuce_UniversalPatchManager* patchManager, KvJuce_UPB_MDL_Manager* library,
                     KvJuce_UPB_AlertManager* alertManager);

    ~KvJuce_UPB_List() override;

    //==============================================================================
    /** Rows "ALL" and every tag but "Init", sorted; "ALL" selected. */
    void setItems (const juce::Array<juce::Identifier>& tags);
    /** Appends a row unless one of that name exists. */
    void addItem (const juce::String& name);
    void unselectAll();
    /** Selects the row (scrolling to it), then marks it "selected". */
    void selectAndMark (int row, bool deselectOthers);
    /** Runs a pending asynchronous update now. */
    void flushPendingUpdate();
    void applyTagOrder();

    /** The row's text; empty for a row that does not exist. */
    juce::String getRowText (int row) const;
    int getNumRowsInTree() const { return rows.isValid() ? rows.getNumChildren() : 0; }

    BrowserPopupMenu& getPopup() noexcept { return popup; }

    //==============================================================================
    virtual void onRowSelected (int row);
    virtual void sortRows (int type);
    virtual void selectPrevious (bool extend);
    virtual void selectNext (bool extend);
    /** Adds "Export" and "Rename" (the Collection column's popup). */
    virtual void initListPopup();

    //==============================================================================
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRow) override;
    void handleAsyncUpdate() override;

    //==============================================================================
    std::function<void (juce::String)> onExport;
    std::function<void (juce::Identifier newName, juce::Identifier oldName)> onRename;
    juce::String pendingName;
    std::shared_ptr<juce::ValueTree> stateTree;
    juce::Identifier stateKey;
    juce::ValueTree rows;

    int sortType = 1;
    /** -1 leftmost column, 1 rightmost, 0 any other. */
    int columnPosition = 0;
    bool suppressSelectionAction = false;

    /** max (1, trunc (35 x browserFontScale)). */
    static int scaledRowHeight();
    /** The browser lists' scroll bar: 3 % of the list's width, or the look's default. */
    static void applyScrollBarThickness (juce::ListBox& list);
    /** The browser lists' refresh: the row height from the font scale, the
        content updated twice (rows the first pass adds are counted by the
        second), a whole repaint. */
    static void refreshRows (juce::ListBox& list);

    /** Whether a new collection name is acceptable: not empty once trimmed, and no ",". */
    static bool isValidTagName (const juce::String& name);

    struct NameAscending  { static int compareElements (const juce::ValueTree&, const juce::ValueTree&); };
    struct NameDescending { static int compareElements (const juce::ValueTree&, const juce::ValueTree&); };
    struct TagOrder       { static int compareElements (const juce::ValueTree&, const juce::ValueTree&); };

protected:
    /** Takes the row the popup is about (the first selected), then shows the
        popup: its items act on that row, whatever is selected by the time one
        is chosen (a program change may select another row meanwhile). */
    void openPopup();
    /** Shows the popup at the mouse; tests replace it to see that it would show. */
    virtual void showPopup();
    /** Stores the selected indices under the state key. */
    void storeSelection();
    /** Left and right: focus to the neighbouring column unless this is the outermost one. */
    bool moveFocusForKey (const juce::KeyPress&);
    void setRenameEnabled (bool enabled);
    void runRename();
    /** The look-and-feel in force when it is the browser's, else null. */
    KvJuce_UPB_LookAndFeel* getBrowserLookAndFeel();

    KvJuce_UniversalPatchManager* patchManager = nullptr;
    KvJuce_UPB_AlertManager* alertManager = nullptr;
    KvJuce_UPB_MDL_Manager* metadataLibrary = nullptr;
    int librarySize = 0;
    BrowserPopupMenu popup;
    /** The row the popup last opened on: a child of the rows tree, which keeps
        its text and properties when the rows are rebuilt; invalid until then. */
    juce::ValueTree popupRow;

    static constexpr int exportItemId = 1, renameItemId = 2;

private:
    void setUp();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_List)
};
