#pragma once

#include "browser/gui/AddCollectionListBox.h"
#include "browser/gui/ElidedLabel.h"
#include "browser/gui/KvJuce_UPB_ImpExp_Collection.h"
#include "browser/gui/KvJuce_UPB_ListHeader.h"
#include "browser/gui/NativeBrowserFileChooser.h"
#include "library/KvJuce_UniversalPatchManager.h"

#include <functional>
#include <memory>

class KvJuce_UPB_AlertManager;
class KvJuce_UPB_BottomBar;
class KvJuce_UPB_Saving;

/** The directories panel: the folders the library scans (the patch manager's
    directory list, edited in place: row 0 Factory and row 1 User keep their
    roles), where new patches are saved, and beside them the collection
    import and export.

    Edits change the list at once; the library sees them when the panel is
    closed with a changed list (the shell then refreshes it). Message thread
    only. */
class KvJuce_UPB_AddCollectionMenu : public juce::Component
{
public:
    KvJuce_UPB_AddCollectionMenu (KvJuce_UniversalPatchManager& patchManager, juce::Array<juce::File>& directories,
                                  const juce::Array<juce::File>& defaultDirectories, std::shared_ptr<juce::ValueTree>& guiProperties,
                                  KvJuce_UPB_MDL_Manager* library, const juce::String& libraryFilePath,
                                  KvJuce_UPB_AlertManager& alertManager);
    ~KvJuce_UPB_AddCollectionMenu() override;

    /** Appends the folder; one listed already is ignored, one inside a listed
        folder refused with a warning. */
    void addDirectory (juce::File folder);
    /** Puts the folder in the selected row's place (appends it with none),
        unless it is listed or inside a listed folder (the warning). */
    void insertDirectory (juce::File folder);
    /** Factory and User back to their defaults (after the reset question). */
    void resetDirectories();
    /** The add button: a chosen folder is added after the list with an extra
        row selected, else it replaces the selected row. */
    void chooseDirectoryToAdd();
    /** The reset button's question. */
    void askToReset();

    /** The folder is an entry of the list or lies inside one. */
    static bool isDirectoryCovered (const juce::File& folder, const juce::Array<juce::File>& list);

    void setSaveLocationText (const juce::String& path);
    juce::String getSaveLocationText() const { return saveLocationLabel.getText(); }

    /** The list as it is when the panel opens, kept with the view state until forgotten. */
    void rememberDirectories();
    void forgetDirectories();
    /** Whether the list differs from the one remembered; false when none is. */
    bool directoriesChanged() const;
    /** Hides the panel and puts the bottom bar back into the save or browse set. */
    void hideMenu();

    /** Names of the standard folders (the first rows). */
    void setRowNames (const juce::StringArray& names);
    /** The export list: one row per collection of the library. */
    void rebuildExportList();
    /** Asynchronous refresh of the lists after a font change. */
    void refreshLists();
    void setPopupItemHeight (float height);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** A white line 2 px wide along the right edge, between the folders and the collections. */
    class WhiteBorder : public juce::Component
    {
    public:
        WhiteBorder() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override;
    };

    /** The save-location button: the save panel's folder chooser, set by the shell. */
    std::function<void()> onChooseSaveFolder;

    /** The list changed while the panel was closed: the desktop's folder
        chooser leaves the window usable, so its answer may come after the
        panel has gone. Set by the shell, which refreshes the library as a
        close with a changed list would. */
    std::function<void()> onChangedWhileClosed;

    KvJuce_UPB_BottomBar* bottomBar = nullptr;
    KvJuce_UPB_Saving* savingPanel = nullptr;

private:
    void warnCovered();
    void listChanged();

    std::shared_ptr<juce::ValueTree>& guiProperties;
    KvJuce_UniversalPatchManager& patchManager;
    juce::Array<juce::File>& directories;
    const juce::Array<juce::File>& defaultDirectories;
    KvJuce_UPB_AlertManager& alertManager;
    KvJuce_UPB_MDL_Manager* mdlManager;

public:
    AddCollectionListBox directoryList { directories, alertManager, patchManager.getBackgroundWork() };
    ElidedLabel saveLocationLabel;
    juce::ImageButton saveFolderButton, closeButton, addButton, removeButton;
    juce::TextButton resetButton { "RESET" };
    KvJuce_UPB_ListHeader header { "DIRECTORIES TO USE" }, footer { {} };

private:
    NativeBrowserFileChooser fileChooser;
    juce::File newDirectory;

public:
    WhiteBorder whiteBorder;
    KvJuce_UPB_ImpExp_Collection importExport;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (KvJuce_UPB_AddCollectionMenu)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_AddCollectionMenu)
};
