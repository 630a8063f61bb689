/*
 * Shows the reverb preset, 1 to 5, as one frame of a five-frame strip, with a popup menu of named
 * presets. A menu result sets the value and calls changed, which repaints and notifies the owner
 * through onValueChanged.
 */
#include "editor/Lyrn2_ReverbPresetDisplay.h"

#include "editor/controls/ClickStepping.h"

Lyrn2_ReverbPresetDisplay::Lyrn2_ReverbPresetDisplay (juce::Image stripToUse)
    : strip (std::move (stripToUse), numPresets, false)
{
    // Item IDs 1–5 equal the preset values, so a menu result becomes the value directly, and 0
    // stays free to mean dismissed.
    const char* const names[numPresets] = { "1 (Slapback)", "2 (Small)", "3 (Medium)", "4 (Large)", "5 (Huge)" };

    for (int i = 0; i < numPresets; ++i)
        menu.addItem (i + 1, names[i]);

    setDragMode (false);
    setRange (1.0, numPresets, 0.0);
    setValue (1.0, juce::sendNotificationAsync);
}

Lyrn2_ReverbPresetDisplay::~Lyrn2_ReverbPresetDisplay() = default;

void Lyrn2_ReverbPresetDisplay::changed()
{
    repaint();

    if (onValueChanged)
        onValueChanged();
}

void Lyrn2_ReverbPresetDisplay::showMenu()
{
    Lyrn2_GUI_Helpers::ClickStepping::showMenu (menu, *this, popupItemHeight, [this] (int result) { handleMenuResult (result); });
}

void Lyrn2_ReverbPresetDisplay::handleMenuResult (int result)
{
    if (result <= 0)
        return;

    setValue (result, juce::sendNotificationAsync);
    changed();
}

void Lyrn2_ReverbPresetDisplay::paint (juce::Graphics& g)
{
    // For example, value 3 draws frame 2; the clamp keeps any out-of-range value on the first or
    // last frame.
    strip.drawFrame (g, juce::jlimit (0, numPresets - 1, (int) getValue() - 1), getLocalBounds().toFloat());
}
