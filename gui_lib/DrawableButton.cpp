/*
 * Builds button images by parsing SVG text and replacing pure black with a state colour. Each
 * constructor makes one recoloured copy per state and hands raw pointers to juce::DrawableButton,
 * while the unique_ptr members keep those copies alive for the button's lifetime.
 */
#include "gui_lib/DrawableButton.h"

namespace corvane::gui
{
std::unique_ptr<juce::Drawable> DrawableButton::createRecoloured (const char* svgText, size_t numBytes, juce::Colour colour)
{
    if (svgText == nullptr)
        return {};

    // numBytes bounds the read, so the SVG text need not end with a null character.
    const auto svg = juce::parseXML (juce::String::fromUTF8 (svgText, (int) numBytes));

    if (svg == nullptr)
        return {};

    auto drawable = juce::Drawable::createFromSVG (*svg);

    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, colour);

    return drawable;
}

DrawableButton::DrawableButton (const char* svgText, size_t numBytes, juce::Colour colour1, juce::Colour colour2, juce::Colour colour3)
    : juce::DrawableButton ("button", juce::DrawableButton::ImageFitted),
      first (createRecoloured (svgText, numBytes, colour1)),
      second (createRecoloured (svgText, numBytes, colour2)),
      third (createRecoloured (svgText, numBytes, colour3))
{
    jassert (first != nullptr); // the icons are fixed SVG text
    setEdgeIndent (edgeIndent);
    // setImages takes normal, over, down, disabled and normal-on in that order. That gives colour
    // 3 at rest, colour 2 under the mouse, and colour 1 both when pressed and at rest when toggled
    // on.
    setImages (third.get(), second.get(), first.get(), nullptr, first.get());
}

DrawableButton::DrawableButton (const char* firstSvgText, size_t firstNumBytes, juce::Colour colour1,
                                const char* secondSvgText, size_t secondNumBytes, juce::Colour colour2)
    : juce::DrawableButton ("button", juce::DrawableButton::ImageFitted),
      first (createRecoloured (firstSvgText, firstNumBytes, colour1)),
      second (createRecoloured (secondSvgText, secondNumBytes, colour2))
{
    jassert (first != nullptr && second != nullptr);
    setEdgeIndent (edgeIndent);
    // Only the normal and normal-on images are set: the second picture shows while off, the first
    // while on.
    setImages (second.get(), nullptr, nullptr, nullptr, first.get());
}

DrawableButton::~DrawableButton() = default;
} // namespace corvane::gui
