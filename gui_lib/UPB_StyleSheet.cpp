#include "gui_lib/UPB_StyleSheet.h"

float browserFontScale = 1.0f;

juce::Font UPB_StyleSheet::getDefaultFont() const
{
    return juce::Font ("Sintony", defaultFontHeight * browserFontScale, juce::Font::plain);
}
