#pragma once

#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

namespace corvane::gui
{
/** The header and footer bars' look: light text on the dark background, flat
    buttons framed only while hovered, pressed or on, and rotary sliders drawn
    as a number with small up and down arrows (the footer's value fields).
    Its fonts ignore the browser's font scale. */
class HeaderComponent_LookAndFeel : public KvJuce_UPB_LookAndFeel
{
public:
    /** The header's sheet: the base colours, with an antique-white accent. */
    struct StyleSheet : UPB_StyleSheet
    {
        juce::Colour getAccentColour() const override { return juce::Colour (0xfffaebd7); }
    };

    HeaderComponent_LookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    static constexpr juce::uint32 foregroundArgb = 0xffe8e2d8;
    /** Width of the value field's arrow strip, at most. */
    static constexpr int arrowStripWidth = 20;
};
} // namespace corvane::gui
