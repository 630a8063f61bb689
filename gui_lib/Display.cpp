/*
 * Replaces Slider's mouse handling and drawing. In drag mode the value follows the drag, one step
 * per 10 px, truncated. In click mode a click steps by one on release, and in both modes mouseUp
 * clamps the value and sends it asynchronously. paint renders the value text with a glow into an
 * offscreen image and blits it.
 */
#include "gui_lib/Display.h"

#include <cmath>

namespace corvane::gui
{
Display::Display()
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setMouseClickGrabsKeyboardFocus (false);
}

Display::~Display() = default;

void Display::mouseDown (const juce::MouseEvent& event)
{
    if (dragMode)
    {
        mouseDownPosition = event.position;
        valueOnMouseDown = (float) getValue();
    }
    else
    {
        // Click mode only records which half was hit; the step itself happens in mouseUp.
        clickInUpperHalf = event.y < getHeight() / 2;
    }
}

void Display::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragMode)
        return;

    // The drag notification starts on the first move, not on press, so a press without movement
    // reports no drag. mouseUp ends it.
    if (dragNotification == nullptr)
        dragNotification = std::make_unique<juce::Slider::ScopedDragNotification> (*this);

    // Upward moves raise the value: from 5.0, a drag of 25 px up gives 7.5, which trunc makes 7.
    // Below zero trunc rounds toward zero, so −2.5 becomes −2.
    auto value = valueOnMouseDown + (mouseDownPosition.y - event.position.y) / 10.0f;
    value = juce::jlimit ((float) getMinimum(), (float) getMaximum(), value);
    setValue (std::trunc (value), juce::sendNotificationAsync);
    repaint();
}

void Display::mouseUp (const juce::MouseEvent&)
{
    auto value = getValue();

    if (! dragMode)
        value += clickInUpperHalf ? 1.0 : -1.0;

    setValue (juce::jlimit (getMinimum(), getMaximum(), value), juce::sendNotificationAsync);
    repaint();
    dragNotification.reset();
}

void Display::mouseDoubleClick (const juce::MouseEvent&)
{
    // In click mode both clicks have stepped already.
    if (dragMode)
        repaint();
}

float Display::getTextHeight()
{
    return (float) getHeight() / 2.0f;
}

void Display::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // The image is reused and cleared when its size matches; after a resize a new, cleared image
    // is made.
    if (glowImage.getWidth() == getWidth() && glowImage.getHeight() == getHeight())
        glowImage.clear (glowImage.getBounds());
    else
        glowImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);

    {
        juce::Graphics imageContext (glowImage);
        text = juce::String (getValue());
        font.setHeight (getTextHeight());
        imageContext.setFont (font);
        imageContext.setColour (findColour (juce::Label::textColourId));
        imageContext.drawText (text, glowImage.getBounds(), juce::Justification::centred, true);

        juce::GlowEffect glow;
        glow.setGlowProperties (glowRadius, glowColour, {});
        glow.applyEffect (glowImage, imageContext, 0.8f, 0.3f);
    }

    if (glowImage.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (glowImage, 0, 0);
}
} // namespace corvane::gui
