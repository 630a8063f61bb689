/*
 * Draws a slider as the film-strip frame that its current value selects, and adds a MIDI-learn
 * label whose box depends on the slider style. A double-click clears the mapping while learning
 * and is otherwise the slider's own.
 */
#include "gui_lib/FilmStripImage.h"

#include <cmath>

namespace corvane::gui
{
// The mix-in is given this object as a Component. The strip is built after the bases, from the
// moved-in image.
FilmStripImage::FilmStripImage (juce::Image stripToUse, int frames, bool isHorizontal)
    : MidiMappable_GUI_Base (static_cast<juce::Component&> (*this)),
      strip (std::move (stripToUse), frames, isHorizontal)
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // The knob can take keyboard focus by keyboard navigation, but a click does not take it.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

FilmStripImage::~FilmStripImage() = default;

void FilmStripImage::paint (juce::Graphics& g)
{
    // valueToProportionOfLength applies the slider's range and skew. An empty strip yields index
    // -1, so drawFrame draws nothing.
    strip.drawFrame (g, FilmStrip::frameIndex (strip.getNumFrames(), valueToProportionOfLength (getValue())), getLocalBounds().toFloat());
    drawLearnLabelForStyle (g);
}

void FilmStripImage::drawLearnLabelForStyle (juce::Graphics& g)
{
    if (! isMidiLearning())
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    juce::Rectangle<float> box;
    float fontHeight = 0.0f;

    switch (getSliderStyle())
    {
        case juce::Slider::LinearHorizontal:
        {
            // For a 100x50 horizontal slider, dx = 20 and dy = 10, so the box is (20, 10, 60, 30)
            // with a 24-pixel font.
            const auto dx = std::round (w * 0.2f), dy = std::round (h * 0.2f);
            box = { dx, dy, w - 2.0f * dx, h - 2.0f * dy };
            fontHeight = box.getHeight() * 0.8f;
            break;
        }
        case juce::Slider::LinearVertical:
            box = { 0.0f, h * 0.4f, w, h * 0.2f };
            fontHeight = box.getWidth() * 0.9f;
            break;
        case juce::Slider::RotaryVerticalDrag:
            box = juce::Rectangle<float> (0.0f, 0.0f, w, h).reduced (w * 0.2f);
            fontHeight = box.getHeight() * 0.8f;
            break;
        // Other styles get no learn label at all.
        default:
            return;
    }

    drawMidiCCLabel (g, box, fontHeight);
}

// While learning, a double-click removes the mapping and skips the slider's own double-click
// handling. A disabled slider ignores it.
void FilmStripImage::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (isMidiLearning())
        clearMapping();
    else if (isEnabled())
        juce::Slider::mouseDoubleClick (event);
}
} // namespace corvane::gui
