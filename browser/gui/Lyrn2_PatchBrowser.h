#pragma once

#include "browser/gui/KvJuce_UPB_AddCollectionMenu.h"
#include "browser/gui/KvJuce_UPB_BottomBar.h"
#include "browser/gui/KvJuce_UPB_PatchLibrary.h"
#include "browser/gui/KvJuce_UPB_Saving.h"
#include "browser/gui/KvJuce_UniversalPatchBrowser.h"
#include "browser/gui/Lyrn2_PatchBrowser_PatchInfoDisplay.h"
#include "library/Lyrn2_PatchManager.h"

using Lyrn2_PatchBrowserShell = KvJuce_UniversalPatchBrowser<KvJuce_UPB_PatchLibrary, KvJuce_UPB_BottomBar, Lyrn2_PatchBrowser_PatchInfoDisplay,
                                                             KvJuce_UPB_AddCollectionMenu, KvJuce_UPB_Saving>;

/** The instrument's patch browser: the shell with the banks both layers play
    in its information display, which hides while the save panel shows.
    Built and owned by the instrument GUI; the header calls its save,
    favourite, stepping and initial-patch operations. Message thread only. */
class Lyrn2_PatchBrowser : public Lyrn2_PatchBrowserShell,
                           private juce::ValueTree::Listener
{
public:
    Lyrn2_PatchBrowser (Lyrn2_PatchManager& patchManager, std::unique_ptr<UPB_StyleSheet> styleSheet);
    ~Lyrn2_PatchBrowser() override;

    /** The patch column steps to the patch above or below the loaded one and loads it. */
    void selectPreviousPatch();
    void selectNextPatch();

    /** The bottom bar's buttons whose click actions the header sets. */
    juce::Button& getInitPatchButton() noexcept { return bottomBar.initPatchButton; }
    juce::Button& getCloseButton() noexcept     { return bottomBar.closeButton; }

    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    Lyrn2_BankManager& banks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_PatchBrowser)
};
