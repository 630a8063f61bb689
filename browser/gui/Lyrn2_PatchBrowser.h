#pragma once

#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "library/KvJuce_UniversalPatchManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Lyrn2_BankManager;

/** The patch browser panel over the instrument.

    Stand-in: it carries the operations the editor, the instrument GUI and the
    header call, and a plain panel with its "Init Patch" and "Close" buttons;
    the browser issues replace it in place (see the notes on stand-ins). */
class Lyrn2_PatchBrowser : public juce::Component
{
public:
    /** The browser draws with its own look on the sheet given. */
    Lyrn2_PatchBrowser (KvJuce_UniversalPatchManager& patchManager, std::unique_ptr<UPB_StyleSheet> styleSheet);
    ~Lyrn2_PatchBrowser() override;

    /** The editor's scale after every resize (popup item heights follow it). */
    void updateScaledSizes (juce::AffineTransform editorScale);
    juce::AffineTransform getScaledSizesTransform() const noexcept { return transform; }

    /** 1.0 to 1.5, from the "upbFontSize" choice: the process-wide browser font scale. */
    void setFontScale (float scale);

    /** Loads the "Init" patch. */
    virtual void loadInitPatch();

    bool isSaveMenuVisible() const;
    void showSaveMenu();
    void hideSaveMenu();
    /** Saves the current patch over its file. */
    void doQuickSave();
    /** Sets a library entry's favourite flag in its file and the browser's lists. */
    void setPatchFavState (bool favourite, juce::ValueTree& entry);

    /** The patch column steps to the patch above or below the current one and loads it. */
    void selectPreviousPatch();
    void selectNextPatch();

    /** The bottom bar's buttons whose click actions the GUI and the header set. */
    juce::Button& getInitPatchButton() noexcept { return initPatchButton; }
    juce::Button& getCloseButton() noexcept     { return closeButton; }

    /** The info display shows the banks both layers play. */
    void showLayerBanks (Lyrn2_BankManager& bankManager);

    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    KvJuce_UniversalPatchManager& manager;
    KvJuce_UPB_LookAndFeel lookAndFeel;
    std::shared_ptr<juce::ValueTree> guiProperties;
    juce::AffineTransform transform;
    juce::TextButton initPatchButton { "Init Patch" }, closeButton { "Close" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_PatchBrowser)
};
