#pragma once

#include <juce_graphics/juce_graphics.h>

/** The instrument's four mode colours, by index: 0 layer A, 1 layer B, 2 link,
    3 offset. Layers A and B and link are the pure hues with their saturation
    scaled to 0.42. */
static const juce::Colour guiColourConstants[] = {
    juce::Colour (0xffbceacb), // layer A: outlines, bank browser highlight, edit mode
    juce::Colour (0xffff9497), // layer B
    juce::Colour (0xff94b8ff), // link mode
    juce::Colour (0xffffa500), // offset mode
};
