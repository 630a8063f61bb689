#pragma once

#include "browser/CountFilesTask.h"
#include "browser/gui/BrowserPopupMenu.h"
#include "browser/gui/KvJuce_UPB_PanelListBox.h"

class KvJuce_UPB_AlertManager;

/** The folder list of the directories panel, over the patch manager's list
    itself: row 0 the Factory folder, row 1 the User folder, then the rest,
    each row its name, "|  " and the path ("   [EDIT]" on the selected row,
    whose folder a chosen one replaces).

    Its popup (right click or Ctrl-click) offers "Remove" on extra rows,
    "Show Folder" (through the desktop's file manager, never a shell) and
    "No. of Files", counted on a busy task's worker so that a large folder
    never freezes the window. Message thread only. */
class AddCollectionListBox : public KvJuce_UPB_PanelListBox
{
public:
    /** The count runs on keeper (the library's background work). */
    AddCollectionListBox (juce::Array<juce::File>& directories, KvJuce_UPB_AlertManager& alertManager, KvJuce_BackgroundWork& keeper);
    ~AddCollectionListBox() override;

    /** Fills the popup: "Remove" when offered, "Show Folder", "No. of Files". */
    void initPopup (bool withRemove);
    /** Counts the selected row's patch files, then shows the count. */
    void showNumFiles();
    /** Removes an extra row, empties the Factory or User row; no selection: nothing. */
    void removeSelectedDirectory();
    /** Shows the selected row's folder in the file manager when it exists. */
    void showSelectedFolder();

    /** The popup's actions on the folder it was opened on. */
    void countFiles (const juce::File& folder);
    void removeDirectory (const juce::File& folder);
    void showFolder (const juce::File& folder);

    BrowserPopupMenu& getPopup() noexcept { return popupMenu; }

    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    juce::StringArray rowNames { "Factory Directory", "User Directory" };

    static constexpr const char* countTitle = "Compatible Files Found";

protected:
    /** Shows the popup at the mouse; tests replace it. */
    virtual void showPopup();

private:
    juce::Array<juce::File>& directories;
    KvJuce_UPB_AlertManager& alertManager;
    BrowserPopupMenu popupMenu;
    juce::File popupFolder;
    ThreadTasks::CountFilesTask countTask;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AddCollectionListBox)
};
