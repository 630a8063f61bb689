/*
 * Adds two title and value pairs naming the banks that layers A and B play, and fills them from
 * the manager's library each time a bank load starts.
 */
#include "browser/gui/Lyrn2_PatchBrowser_PatchInfoDisplay.h"

#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

namespace
{
juce::String selectedBankName (const juce::ValueTree& banks, const juce::Identifier& flag)
{
    // The first bank whose flag is set gives the name. If no bank has the flag set, the name is
    // empty and the label is blank.
    for (const auto& bank : banks)
        if ((bool) bank.getProperty (flag))
            return bank["display-name"].toString();

    return {};
}
} // namespace

Lyrn2_PatchBrowser_PatchInfoDisplay::Lyrn2_PatchBrowser_PatchInfoDisplay (KvJuce_UPB_MDL_Manager* library)
    : KvJuce_UPB_PatchInfo (library)
{
    addPair (layerATitle, "Layer A", layerAValue);
    addPair (layerBTitle, "Layer B", layerBValue);
}

void Lyrn2_PatchBrowser_PatchInfoDisplay::applyFonts()
{
    KvJuce_UPB_PatchInfo::applyFonts();
    layerATitle.setFont (KvJuce_UPB_LookAndFeel::getBrowserOswaldFont());
    layerBTitle.setFont (KvJuce_UPB_LookAndFeel::getBrowserOswaldFont());
    layerAValue.setFont (UPB_StyleSheet().getDefaultFont());
    layerBValue.setFont (UPB_StyleSheet().getDefaultFont());
}

void Lyrn2_PatchBrowser_PatchInfoDisplay::bankLoadStarted (Lyrn2_BankManager* banks)
{
    // A null manager leaves both labels as they were.
    if (banks == nullptr)
        return;

    const auto& library = banks->getLibrary();
    // dontSendNotification means changing the text notifies no label listeners.
    layerAValue.setText (selectedBankName (library, "selected-a"), juce::dontSendNotification);
    layerBValue.setText (selectedBankName (library, "selected-b"), juce::dontSendNotification);
}

void Lyrn2_PatchBrowser_PatchInfoDisplay::resized()
{
    // The layer names fill a column 0.235 of the width wide on the left, in four rows with A above
    // B.
    layerATitle.setBoundsRelative (0.0f, 0.0f, 0.235f, 0.2f);
    layerAValue.setBoundsRelative (0.0f, 0.2f, 0.235f, 0.25f);
    layerBTitle.setBoundsRelative (0.0f, 0.5f, 0.235f, 0.2f);
    layerBValue.setBoundsRelative (0.0f, 0.7f, 0.235f, 0.25f);
    KvJuce_UPB_PatchInfo::resized();
}
