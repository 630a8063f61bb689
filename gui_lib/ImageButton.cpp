/*
 * Builds a two-state image button, from two images or from one strip cut in halves, and passes the
 * images to JUCE's ImageButton. The off image is used for the normal and hover states, the on
 * image for the down state, and no overlay colour is applied.
 */
#include "gui_lib/ImageButton.h"

namespace corvane::gui
{
ImageButton::ImageButton (const juce::Image& on, const juce::Image& off)
{
    setMouseClickGrabsKeyboardFocus (false);
    setOnOffImages (on, off);
}

ImageButton::ImageButton (const juce::Image& strip, bool horizontal)
{
    setMouseClickGrabsKeyboardFocus (false);

    const auto w = strip.getWidth(), h = strip.getHeight();

    // For a horizontal strip 101 pixels wide, w / 2 is 50: the off half covers x 0..49, the on
    // half x 50..99, and the last column is dropped.
    if (horizontal)
        setOnOffImages (cut (strip, { w / 2, 0, w / 2, h }), cut (strip, { 0, 0, w / 2, h }));
    else
        setOnOffImages (cut (strip, { 0, h / 2, w, h / 2 }), cut (strip, { 0, 0, w, h / 2 }));
}

ImageButton::~ImageButton() = default;

juce::Image ImageButton::cut (const juce::Image& image, juce::Rectangle<int> area)
{
    // Clipping to the image's bounds first keeps getClippedImage inside the image; an empty result
    // gives an invalid image instead.
    area = area.getIntersection (image.getBounds());
    return image.isValid() && ! area.isEmpty() ? image.getClippedImage (area) : juce::Image();
}

void ImageButton::setOnOffImages (const juce::Image& on, const juce::Image& off)
{
    onImage = on;
    offImage = off;

    const juce::Colour none (0x00ffffff);
    // Hover shows the same image as normal, so hovering changes nothing. The button keeps its
    // size, and the images rescale with it while keeping their proportions.
    setImages (false, true, true,
               offImage, 1.0f, none,
               offImage, 1.0f, none,
               onImage, 1.0f, none,
               0.0f);
    repaint();
}
} // namespace corvane::gui
