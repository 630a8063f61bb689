/*
 * Scales the default font by browserFontScale, which is read anew on every call.
 */
#include "gui_lib/UPB_StyleSheet.h"

#include "gui_lib/Fonts.h"

float browserFontScale = 1.0f;

juce::Font UPB_StyleSheet::getDefaultFont() const
{
    return corvane::gui::Fonts::named ("Sintony", defaultFontHeight * browserFontScale);
}
