/*
 * Binds a film-strip slider to a parameter and paints it. The constructor lets Shift switch a drag
 * to velocity mode. attachToParameter swaps any earlier binding for one on the new ID. paint draws
 * one of three ways: the frame for the value, a single thumb moving along the track, or the stock
 * JUCE slider. While MIDI learn is on, the last two also get a CC label.
 */
#include "editor/Lyrn2_Slider.h"

Lyrn2_Slider::Lyrn2_Slider (juce::Image stripToUse, int frames, bool isHorizontal)
    : corvane::gui::FilmStripImage (std::move (stripToUse), frames, isHorizontal)
{
    // Shift during a drag switches it to velocity-sensitive dragging.
    setVelocityModeParameters (1.0, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
}

Lyrn2_Slider::~Lyrn2_Slider()
{
    attachment.reset();
}

void Lyrn2_Slider::attachToParameter (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    // Reset before the lookup, so an ID the tree lacks leaves the slider unbound rather than still
    // driving the old parameter.
    attachment.reset();
    parameterID = id;

    if (auto* parameter = placeForParameter (panel, tree, id))
        attachment = std::make_unique<corvane::gui::SliderAttachment> (*parameter, *this, tree.undoManager);
}

void Lyrn2_Slider::paint (juce::Graphics& g)
{
    const auto hasStrip = strip.hasFrames();

    // With several frames the base picks the frame for the value, and the early return means no
    // learn label is ever drawn over it.
    if (hasStrip && strip.getNumFrames() > 1)
    {
        corvane::gui::FilmStripImage::paint (g);
        return;
    }

    if (hasStrip)
        strip.drawThumb (g, getWidth(), getHeight(), valueToProportionOfLength (getValue()));
    else
        juce::Slider::paint (g);

    if (! isMidiLearning())
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();

    switch (getSliderStyle())
    {
        case juce::Slider::LinearVertical:
            // The label band is the middle fifth of a vertical fader: a 40 by 100 fader gets the
            // band at y 40, 20 high, full width.
            drawMidiCCLabel (g, { 0.0f, 0.4f * h, w, 0.2f * h }, 0.9f * w);
            break;
        case juce::Slider::LinearHorizontal:
            // A horizontal slider without a strip gets no label.
            if (hasStrip)
                drawMidiCCLabel (g, { 0.4f * w, 0.0f, 0.2f * w, h }, 0.9f * 0.2f * w);
            break;
        case juce::Slider::RotaryVerticalDrag:
        {
            // Inset by 0.2 of the width on every side: 50 by 60 gives x and y 10, width 30, height
            // 40, and the height is floored at 0 for very short knobs.
            const auto box = juce::Rectangle<float> (0.2f * w, 0.2f * w, 0.6f * w, juce::jmax (0.0f, h - 0.4f * w));
            drawMidiCCLabel (g, box, 0.8f * box.getHeight());
            break;
        }
        default:
            break;
    }
}
