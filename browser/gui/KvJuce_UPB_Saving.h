#pragma once

#include "browser/gui/TextBar.h"
#include "library/KvJuce_UniversalPatchManager.h"

#include <functional>
#include <memory>

class KvJuce_UPB_AlertManager;

/** The save panel: the metadata the next Save As writes ("IVT_State" in the
    browser's GUI properties, so it outlives hiding the panel) and the folder
    it writes into.

    Stand-in: only the name field, the state tree and the save location so
    far; the saving work completes it in place (tag pickers, the other
    fields, the folder chooser). Message thread only. */
class KvJuce_UPB_Saving : public juce::Component
{
public:
    KvJuce_UPB_Saving (juce::Array<juce::File>& directories, std::shared_ptr<juce::ValueTree>& guiProperties,
                       KvJuce_UniversalPatchManager& patchManager, KvJuce_UPB_AlertManager& alertManager);
    ~KvJuce_UPB_Saving() override;

    /** Empties the metadata fields (and so their state properties). */
    void clearTextFields();
    /** Every tag picker back on "NO TAG". */
    void selectNoTags();
    /** Asynchronous re-layout of the pickers and the fields after a font change. */
    void refreshEditLists();
    void refreshTextBars();
    /** Refills the pickers from the library, keeping their selections. */
    void rebuildTagPickers();
    /** The item height of the panel's auto-fill menus. */
    void setPopupItemHeight (float height);
    /** A library entry was selected: the input starts from it. */
    void patchSelected (juce::ValueTree& entry);

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (juce::String)> onDirectoryChosen;
    juce::ValueTree state;
    juce::File saveLocation;
    TextBar nameField;
    juce::ImageButton refreshButton, folderButton;

private:
    KvJuce_UniversalPatchManager& patchManager;
    KvJuce_UPB_AlertManager& alertManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_Saving)
};
