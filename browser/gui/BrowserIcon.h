#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives an image button of the browser its embedded icon for every state,
    fully opaque, with the key overlay colours (red, green, blue) that the
    browser look-and-feel turns into its own normal, over and down colours. */
void setBrowserIcon (juce::ImageButton& button, const juce::String& imageName);
