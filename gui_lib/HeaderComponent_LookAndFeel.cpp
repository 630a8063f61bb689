/*
 * Builds a look-and-feel from the base's style sheet, with one foreground colour, for a header.
 * Its buttons show only an outline while hovered, pressed or toggled. Rotary sliders are drawn as
 * a number beside up and down arrows, and all label and slider text uses the embedded Sintony
 * face.
 */
#include "gui_lib/HeaderComponent_LookAndFeel.h"

#include "gui_lib/Fonts.h"

namespace corvane::gui
{
HeaderComponent_LookAndFeel::HeaderComponent_LookAndFeel()
    : KvJuce_UPB_LookAndFeel (std::make_unique<StyleSheet>())
{
    // foregroundArgb supplies the outline, thumb and slider-text colour; the style sheet supplies
    // the background and popup-menu text.
    const auto background = getStyleSheet().getBackgroundColour();
    const auto text = getStyleSheet().getTextColour();
    const juce::Colour foreground (foregroundArgb);

    // Setting a scheme rewrites every JUCE colour id, the base's included.
    setColourScheme ({ background, background, background, foreground, foreground,
                       background, foreground, foreground, foreground });

    // These come after setColourScheme, which would otherwise overwrite them.
    setColour (juce::PopupMenu::backgroundColourId, background);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, background.brighter (0.75f));
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::PopupMenu::headerTextColourId, text);
    setColour (juce::Slider::thumbColourId, foreground);
    // Fully transparent, so a toggled-on DrawableButton gets no fill behind its drawable.
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00ffffff));
    setColour (juce::Slider::textBoxTextColourId, foreground);
}

void HeaderComponent_LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                        bool highlighted, bool down)
{
    // A plain button at rest draws no background at all.
    if (! (highlighted || down || button.getToggleState()))
        return;

    g.setColour (juce::Colours::white);
    // The outline is inset by 3 pixels on every side. jmax keeps the size at 0 for buttons smaller
    // than 6 pixels.
    g.drawRect (3, 3, juce::jmax (0, button.getWidth() - 6), juce::jmax (0, button.getHeight() - 6), 1);
}

juce::Font HeaderComponent_LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    auto font = getStyleSheet().getDefaultFont();
    // A 25-pixel button gets a 20-pixel font.
    font.setHeight ((float) buttonHeight * 0.8f);
    return font;
}

juce::Font HeaderComponent_LookAndFeel::getLabelFont (juce::Label&)
{
    return Fonts::named ("Sintony", UPB_StyleSheet::defaultFontHeight);
}

// Takes its geometry from the slider's own bounds; of the passed-in values, only height is used,
// to size the font. The arrows fill a strip of width a at the right, and the value is drawn to the
// left of that strip.
void HeaderComponent_LookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int height, float, float, float,
                                                    juce::Slider& slider)
{
    const int w = slider.getWidth(), h = slider.getHeight();
    const int a = juce::jmin (w, arrowStripWidth);

    g.setColour (findColour (juce::Slider::thumbColourId));

    if (slider.isEnabled())
    {
        // If a is 20 and h is 36, then f = 20, half = 10 and m = 10. The up triangle runs from its
        // apex at y 9 to its base at 17, and the down triangle from its base at 19 to its apex at
        // 27, both 10 pixels wide starting 5 pixels into the strip.
        const int f = juce::jmax (h - 16, 0), half = f / 2, m = juce::jmax (a - 10, 0), t = w - a + 5;
        const float upBase = (float) (juce::jmax (half - 2, 0) + 9);
        const float downBase = (float) (half + 9);
        const float left = (float) t, apex = (float) (t + m / 2), right = (float) (t + m);

        juce::Path arrows;
        arrows.addTriangle (left, upBase, apex, 9.0f, right, upBase);
        arrows.addTriangle (left, downBase, apex, downBase + (float) juce::jmax (f - half - 2, 0), right, downBase);
        g.fillPath (arrows);
    }

    // The value is truncated to an integer, so 4.9 shows as 4.
    const juce::String text ((int) slider.getValue());
    const auto font = Fonts::named ("Sintony", (float) height * 0.8f);
    // The box ends where the arrow strip begins and is at most w - a wide. drawText's last
    // argument puts ellipses on text that does not fit.
    const int textWidth = juce::jmin (font.getStringWidth (text), w - a);

    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> (w - a - textWidth, 0, textWidth, h), juce::Justification::left, true);
}
} // namespace corvane::gui
