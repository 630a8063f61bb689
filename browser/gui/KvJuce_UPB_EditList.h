#pragma once

#include "browser/KvJuce_UPB_TagPickerModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KvJuce_UniversalPatchManager;
class KvJuce_UPB_MDL_Manager;

/** A tag picker of the save panel: "NO TAG" and the values the library uses
    for one key (collection, category, types or timbres), drawn like the
    library's columns. The selection rules live in the model; the list box
    only shows them. The rows' "selected" flags tell the save panel what was
    chosen. Up and down move the selection, left and right the focus to the
    neighbouring picker. Message thread only. */
class KvJuce_UPB_EditList : public juce::ListBox,
                            public juce::ListBoxModel,
                            public juce::AsyncUpdater,
                            public juce::ValueTree::Listener
{
public:
    KvJuce_UPB_EditList (const juce::String& name, KvJuce_UniversalPatchManager* patchManager, KvJuce_UPB_MDL_Manager* library);
    ~KvJuce_UPB_EditList() override;

    /** Up to ten rows, each click toggling one; else one row. */
    void setMultipleChoice (bool several);

    /** Rebuilds the rows from the library's values of key, remembering the
        chosen names (restoreSelection selects them again). */
    void populateFromLibrary (const juce::ValueTree& library, const juce::String& key, bool numbered);
    void restoreSelection();
    void sortRows();

    void selectNoTag();
    void selectAndMark (int row, bool deselectOthers);
    void unselectAll();
    /** Shows the row selected without writing flags (the state already holds it). */
    void selectQuietly (int row);
    /** Runs a pending asynchronous update now. */
    void flushPendingUpdate() { handleUpdateNowIfNeeded(); }

    juce::ValueTree& getRows() noexcept { return model.rows; }
    KvJuce_UPB_TagPickerModel& getModel() noexcept { return model; }
    juce::String getRowText (int row) const { return model.getRowText (row); }

    /** -1 the leftmost picker, 1 the rightmost, 0 any other. */
    int columnPosition = 0;

    //==============================================================================
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRow) override;
    void handleAsyncUpdate() override;

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { triggerAsyncUpdate(); }

private:
    /** The list box shows the model's selection; the rules are not run again. */
    void showSelection();
    void selectOnly (int row);

    KvJuce_UniversalPatchManager* patchManager;
    KvJuce_UPB_TagPickerModel model;
    bool showing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_EditList)
};
