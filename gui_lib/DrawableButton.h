#pragma once

#include "gui_lib/EmbeddedImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::gui
{
/** An icon button drawn from SVG text held in the program. The icons are
    drawn in pure black, which each state's copy replaces with its colour;
    every other colour of the SVG is kept. */
class DrawableButton : public juce::DrawableButton
{
public:
    /** One picture in three colours: colour 3 at rest, colour 2 under the
        mouse, colour 1 while pressed and at rest while toggled on. */
    DrawableButton (const char* svgText, size_t numBytes, juce::Colour colour1, juce::Colour colour2, juce::Colour colour3);

    /** A two-picture toggle: the second SVG (in colour 2) while off, the first
        (in colour 1) while on. */
    DrawableButton (const char* firstSvgText, size_t firstNumBytes, juce::Colour colour1,
                    const char* secondSvgText, size_t secondNumBytes, juce::Colour colour2);

    /** The same from SVG files compiled into the GUI. */
    DrawableButton (EmbeddedImages::Data svg, juce::Colour colour1, juce::Colour colour2, juce::Colour colour3)
        : DrawableButton (svg.data, (size_t) svg.size, colour1, colour2, colour3) {}
    DrawableButton (EmbeddedImages::Data firstSvg, juce::Colour colour1, EmbeddedImages::Data secondSvg, juce::Colour colour2)
        : DrawableButton (firstSvg.data, (size_t) firstSvg.size, colour1, secondSvg.data, (size_t) secondSvg.size, colour2) {}

    ~DrawableButton() override;

    /** The SVG with pure black replaced by the colour; null when the text is not SVG. */
    static std::unique_ptr<juce::Drawable> createRecoloured (const char* svgText, size_t numBytes, juce::Colour colour);

    static constexpr int edgeIndent = 3;

private:
    std::unique_ptr<juce::Drawable> first, second, third;

    JUCE_DECLARE_NON_COPYABLE (DrawableButton)
};
} // namespace corvane::gui
