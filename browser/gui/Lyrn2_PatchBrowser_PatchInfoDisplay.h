#pragma once

#include "browser/gui/KvJuce_UPB_PatchInfo.h"
#include "library/Lyrn2_BankManager.h"

/** The instrument's patch information: the shared panel with the names of the
    banks layers A and B play on its left, following every bank-load start.
    Message thread only. */
class Lyrn2_PatchBrowser_PatchInfoDisplay : public KvJuce_UPB_PatchInfo,
                                            public Lyrn2_BankManager::Listener
{
public:
    explicit Lyrn2_PatchBrowser_PatchInfoDisplay (KvJuce_UPB_MDL_Manager* library);

    void bankLoadStarted (Lyrn2_BankManager*) override;
    void resized() override;

    juce::Label layerATitle, layerBTitle;
    InfoLabel layerAValue, layerBValue;

protected:
    void applyFonts() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_PatchBrowser_PatchInfoDisplay)
};
