#pragma once

#include "browser/gui/KvJuce_UPB_ListHeader.h"
#include "library/KvJuce_UniversalPatchManager.h"

#include <memory>

class KvJuce_UPB_AlertManager;
class KvJuce_UPB_BottomBar;
class KvJuce_UPB_Saving;

/** The directories panel: the folders the library scans (the patch manager's
    directory list, edited in place) and where new patches are saved.

    Stand-in: it shows the save location and the list's paths, adds a folder
    and closes; the folders work completes it in place (the list box, insert,
    remove, reset, the collection import and export beside it). Message
    thread only. */
class KvJuce_UPB_AddCollectionMenu : public juce::Component
{
public:
    KvJuce_UPB_AddCollectionMenu (KvJuce_UniversalPatchManager& patchManager, juce::Array<juce::File>& directories,
                                  const juce::Array<juce::File>& defaultDirectories, std::shared_ptr<juce::ValueTree>& guiProperties,
                                  KvJuce_UPB_MDL_Manager* library, const juce::String& libraryFilePath,
                                  KvJuce_UPB_AlertManager& alertManager);
    ~KvJuce_UPB_AddCollectionMenu() override;

    /** Appends the folder unless the list has it or covers it (then a warning). */
    void addDirectory (juce::File folder);
    /** The folder is an entry of the list or lies inside one. */
    static bool isDirectoryCovered (const juce::File& folder, const juce::Array<juce::File>& list);

    void setSaveLocationText (const juce::String& path);
    juce::String getSaveLocationText() const { return saveLocationLabel.getText(); }

    void rememberDirectories();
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

    juce::ImageButton closeButton;
    KvJuce_UPB_BottomBar* bottomBar = nullptr;
    KvJuce_UPB_Saving* savingPanel = nullptr;

private:
    std::shared_ptr<juce::ValueTree>& guiProperties;
    KvJuce_UniversalPatchManager& patchManager;
    juce::Array<juce::File>& directories;
    juce::Array<juce::File> directoriesWhenOpened;
    KvJuce_UPB_AlertManager& alertManager;
    juce::StringArray rowNames;
    KvJuce_UPB_ListHeader header { "DIRECTORIES TO USE" };
    juce::Label saveLocationLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_AddCollectionMenu)
};
