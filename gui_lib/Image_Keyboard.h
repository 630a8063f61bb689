#pragma once

#include "gui_lib/MidiKeyboardComponent.h"

namespace corvane::gui
{
/** A keyboard that draws every key from four images (white and black, up and
    down) instead of JUCE's vector drawing: held keys show only through their
    down images; no hover colour and no note names. 22 white keys fill its
    width. */
class Image_Keyboard : public MidiKeyboardComponent
{
public:
    Image_Keyboard (corvane::MidiKeyboardState& state, Orientation orientation,
                    juce::Image whiteKeyUp, juce::Image whiteKeyDown,
                    juce::Image blackKeyUp, juce::Image blackKeyDown);

    void resized() override;

    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour noteFillColour) override;

protected:
    const juce::Image whiteUp, whiteDown, blackUp, blackDown;

    /** Draws the whole image stretched into the area. */
    static void drawKeyImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Image_Keyboard)
};
} // namespace corvane::gui
