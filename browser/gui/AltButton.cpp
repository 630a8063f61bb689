/*
 * Keeps the label and isQuickSave in step with Ctrl on every mouse move, and returns both to Save
 * when the mouse leaves.
 */
#include "browser/gui/AltButton.h"

AltButton::AltButton()
    : juce::TextButton (saveText)
{
}

void AltButton::mouseMove (const juce::MouseEvent& e)
{
    isQuickSave = e.mods.isCtrlDown();
    setButtonText (isQuickSave ? quickSaveText : saveText);
    juce::TextButton::mouseMove (e);
}

void AltButton::mouseExit (const juce::MouseEvent& e)
{
    isQuickSave = false;
    setButtonText (saveText);
    juce::TextButton::mouseExit (e);
}
