#include "editor/Lyrn2_Layer_Slider.h"

#include "core/GuiAssetSource.h"

#include <cmath>

Lyrn2_Layer_Slider::Lyrn2_Layer_Slider (const juce::String& name, int frames, bool isHorizontal)
    : Lyrn2_MidiMappable_GUI_Base (static_cast<juce::Component&> (*this)),
      imageName (name),
      frameCount (frames),
      horizontal (isHorizontal),
      strip (GuiAssetSource::getInstance().getLayerImage (name, 0), frames, isHorizontal)
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    getOverlay (0).labelAlpha = 0.7f;
    getOverlay (1).labelAlpha = 0.7f;

    // Shift during a drag switches it to velocity-sensitive dragging.
    setVelocityModeParameters (1.0, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
}

Lyrn2_Layer_Slider::~Lyrn2_Layer_Slider()
{
    attachment.reset();
}

void Lyrn2_Layer_Slider::attachToLayerParameter (juce::Component& panel, juce::AudioProcessorValueTreeState& tree,
                                                 juce::ValueTree perInstanceSettings, int index)
{
    attachment.reset();

    if (! placeForLayerIndex (panel, index))
        return;

    layerIndex = index;
    attachment = Lyrn2LayerAttachmentBase::create<Lyrn2LayerSliderAttachment> (tree, getParameterID (0), getParameterID (1), *this, std::move (perInstanceSettings));
    reloadStrip();
}

void Lyrn2_Layer_Slider::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    reloadStrip();
}

void Lyrn2_Layer_Slider::reloadStrip()
{
    // Each mode shows its own folder's strip: another mode's would show the
    // wrong layer's colours. A folder that lacks the image leaves no strip
    // (the asset source records the miss), and the slider stays the plain
    // one from then on: the container is incomplete, and a control that
    // changed its look from mode to mode would hide that. A damaged mode has
    // no folder: the image mode stays the last valid one.
    if (attachment == nullptr || ! strip.hasFrames())
        return;

    const auto mode = attachment->getImageMode();

    if (mode == stripMode)
        return;

    strip = corvane::gui::FilmStrip (GuiAssetSource::getInstance().getLayerImage (imageName, mode), frameCount, horizontal);
    stripMode = mode;
    repaint();
}

juce::Rectangle<float> Lyrn2_Layer_Slider::getLearnLabelBox() const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto r = [] (float x) { return std::round (x); };
    juce::Rectangle<float> box;

    switch (getSliderStyle())
    {
        case juce::Slider::LinearHorizontal:
            box = { r (0.3f * w), r (0.2f * h), w - 2.0f * r (0.3f * w), h - 2.0f * r (0.2f * h) };
            break;
        case juce::Slider::LinearVertical:
            box = { r (0.2f * w), 0.4f * h, w - 2.0f * r (0.2f * w), 0.2f * h };
            break;
        case juce::Slider::Rotary:
        case juce::Slider::RotaryHorizontalDrag:
        case juce::Slider::RotaryVerticalDrag:
        case juce::Slider::RotaryHorizontalVerticalDrag:
            box = { 0.2f * w, 0.2f * w, 0.6f * w, h - 0.4f * w };
            break;
        default:
            break;
    }

    box.setSize (juce::jmax (0.0f, box.getWidth()), juce::jmax (0.0f, box.getHeight()));

    if (box.getWidth() * box.getHeight() < (float) (minimumLabelWidth * minimumLabelHeight))
        box = box.withSizeKeepingCentre ((float) minimumLabelWidth, (float) minimumLabelHeight);

    return box;
}

void Lyrn2_Layer_Slider::paint (juce::Graphics& g)
{
    const auto proportion = valueToProportionOfLength (getValue());

    if (! strip.hasFrames())
    {
        juce::Slider::paint (g);
    }
    else if (frameCount == 1)
    {
        strip.drawThumb (g, getWidth(), getHeight(), proportion);
    }
    else
    {
        auto index = corvane::gui::FilmStrip::frameIndex (frameCount, proportion);
        strip.drawFrame (g, reversed ? frameCount - 1 - index : index, getLocalBounds().toFloat());
    }

    if (isMidiLearning())
    {
        const auto box = getLearnLabelBox();
        drawMidiCCLabels (g, box, box.getHeight() / 2.1f);
    }
}
