/*
 * Wires the shared browser shell to the bank manager and the GUI properties. The information
 * display follows bank loads and hides whenever "saveMenuVisible" is true.
 */
#include "browser/gui/Lyrn2_PatchBrowser.h"

#include "browser/BrowserKeys.h"

Lyrn2_PatchBrowser::Lyrn2_PatchBrowser (Lyrn2_PatchManager& patchManagerToUse, std::unique_ptr<UPB_StyleSheet> styleSheet)
    : Lyrn2_PatchBrowserShell (patchManagerToUse, std::move (styleSheet)),
      banks (patchManagerToUse.getBankManager())
{
    banks.addListener (&infoDisplay);
    // An editor opened after the banks loaded shows them at once.
    infoDisplay.bankLoadStarted (&banks);
    directoriesPanel.setRowNames ({ "Factory Directory", "User Directory", "Library Directory" });
    guiProperties->addListener (this);
    // Sends the current value once, so the display's visibility is correct from the start.
    guiProperties->sendPropertyChangeMessage (BrowserKeys::saveMenuVisible);
}

Lyrn2_PatchBrowser::~Lyrn2_PatchBrowser()
{
    banks.removeListener (&infoDisplay);
    guiProperties->removeListener (this);
}

void Lyrn2_PatchBrowser::selectPreviousPatch()
{
    libraryView.patchList.selectPrevious (false);
}

void Lyrn2_PatchBrowser::selectNextPatch()
{
    libraryView.patchList.selectNext (false);
}

void Lyrn2_PatchBrowser::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // The display is shown only while the save menu is hidden.
    if (tree == *guiProperties && property == BrowserKeys::saveMenuVisible)
        infoDisplay.setVisible (! (bool) tree[property]);
}

void Lyrn2_PatchBrowser::resized()
{
    Lyrn2_PatchBrowserShell::resized();
    const int w = getWidth(), h = getHeight();
    // jmax keeps the sizes at zero or more. At a height of 150, 0.2 × 150 − 40 = −10, which
    // becomes 0.
    infoDisplay.setBounds ((int) (0.38f * (float) w), 20, juce::jmax (0, (int) (0.6f * (float) w)),
                           juce::jmax (0, (int) (0.2f * (float) h) - 40));
}
