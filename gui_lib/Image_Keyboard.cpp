/*
 * Draws a MIDI keyboard from four key images on top of MidiKeyboardComponent's layout, with key
 * widths chosen so that 22 white keys span the width. Each white key sits on a black fill with a
 * one-pixel gap at its left, and the last key in range also gets a closing black edge. Each black
 * key's image is stretched below its own area, over the white keys.
 */
#include "gui_lib/Image_Keyboard.h"

namespace corvane::gui
{
Image_Keyboard::Image_Keyboard (corvane::MidiKeyboardState& state, Orientation orientation,
                                juce::Image whiteKeyUp, juce::Image whiteKeyDown,
                                juce::Image blackKeyUp, juce::Image blackKeyDown)
    : MidiKeyboardComponent (state, orientation),
      whiteUp (std::move (whiteKeyUp)), whiteDown (std::move (whiteKeyDown)),
      blackUp (std::move (blackKeyUp)), blackDown (std::move (blackKeyDown))
{
    setScrollButtonsVisible (false);
}

void Image_Keyboard::resized()
{
    // This is integer division. A width of 900 gives 40-pixel keys (880 pixels of keys, 20 pixels
    // left over). A width under 22 gives 0, in which case the previous key width is kept.
    const int keyWidth = getWidth() / 22;

    if (keyWidth != 0)
        setKeyWidth ((float) keyWidth);

    // The base resized runs after setKeyWidth, so it lays out the keys with the new width.
    MidiKeyboardComponent::resized();
}

void Image_Keyboard::drawKeyImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (image.isValid() && ! area.isEmpty())
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}

void Image_Keyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                    bool isDown, bool, juce::Colour, juce::Colour)
{
    g.setColour (juce::Colour (0xff000000));
    g.fillRect (area);

    // Inset by one pixel on the left: a black line parts every two keys.
    const juce::Rectangle<int> key ((int) (area.getX() + 1.0f), (int) area.getY(),
                                    (int) (area.getWidth() - 1.0f), (int) area.getHeight());
    drawKeyImage (g, isDown ? whiteDown : whiteUp, key.toFloat());

    // Only the range's last white key gets a 2-pixel black edge, straddling its right border.
    if (midiNoteNumber == getRangeEnd())
    {
        g.setColour (juce::Colour (0xff000000));
        g.fillRect (juce::Rectangle<float> (area.getRight() - 1.0f, area.getY(), 2.0f, area.getHeight()));
    }
}

void Image_Keyboard::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool, juce::Colour)
{
    // The image reaches 50 pixels below the black key's area, over the white keys.
    const juce::Rectangle<int> key ((int) (area.getX() + 1.0f), (int) area.getY(),
                                    (int) (area.getWidth() - 1.0f), (int) (area.getHeight() + 50.0f));
    drawKeyImage (g, isDown ? blackDown : blackUp, key.toFloat());
}
} // namespace corvane::gui
