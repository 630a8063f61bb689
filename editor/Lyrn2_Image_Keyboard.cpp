/*
 * Builds the keyboard from four key images taken from the shared asset source, and the keys are
 * drawn with those images alone. The constructor clears the base's colours and fixes the note
 * range. resized spreads the white keys over the width, and the two draw overrides pick each key's
 * up or down image.
 */
#include "editor/Lyrn2_Image_Keyboard.h"

#include "core/GuiAssetSource.h"

namespace
{
juce::Image keyImage (const char* name)
{
    return GuiAssetSource::getInstance().getImage (name);
}
} // namespace

Lyrn2_Image_Keyboard::Lyrn2_Image_Keyboard (std::shared_ptr<juce::ValueTree>, juce::AudioProcessorEditor& editorToUse,
                                            corvane::MidiKeyboardState& state)
    : corvane::gui::Image_Keyboard (state, horizontalKeyboard,
                                    keyImage ("keys/white-key-up.png"), keyImage ("keys/white-key-down.png"),
                                    keyImage ("keys/black-key-up.png"), keyImage ("keys/black-key-down.png")),
      editor (editorToUse)
{
    setScrollButtonsVisible (false);

    // Only the images show: no note names, separator lines or white-key fill.
    const juce::Colour clear (0x00ffffff);
    setColour (textLabelColourId, clear);
    setColour (keySeparatorLineColourId, clear);
    setColour (whiteNoteColourId, clear);
    setColour (upDownButtonBackgroundColourId, clear);

    setAvailableRange (lowestNote, highestNote);
    setLowestVisibleKey (lowestNote);
    setBlackNoteLengthProportion (0.68f);
    setBlackNoteWidthProportion (0.81f);
    setWantsKeyboardFocus (false);
}

void Lyrn2_Image_Keyboard::resized()
{
    // Example: a width of 580 gives 20 pixels per white key, so the 29 white keys of notes 48 to
    // 96 fill it exactly.
    const auto keyWidth = (float) getWidth() / (float) numWhiteKeys;

    // A zero width keeps the previous key width.
    if (keyWidth != 0.0f)
        setKeyWidth (keyWidth);

    KeyboardComponentBase::resized();
}

void Lyrn2_Image_Keyboard::drawWhiteNote (int, juce::Graphics& g, juce::Rectangle<float> area,
                                          bool isDown, bool, juce::Colour, juce::Colour)
{
    // Trimming one pixel on the left leaves a gap between neighbouring keys.
    drawKeyImage (g, isDown ? whiteDown : whiteUp, area.withTrimmedLeft (1.0f));
}

void Lyrn2_Image_Keyboard::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool, juce::Colour)
{
    drawKeyImage (g, isDown ? blackDown : blackUp, area.withTrimmedLeft (1.0f));
}
