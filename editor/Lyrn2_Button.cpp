/*
 * Wraps an image button around one parameter through a ButtonAttachment, and is learnable for MIDI
 * by that parameter's ID. attachToParameter drops any earlier binding before it makes a new one.
 * paintButton draws the image first; while learning, it adds the controller label in the box that
 * getLearnLabel returns.
 */
#include "editor/Lyrn2_Button.h"

#include "core/GuiAssetSource.h"

Lyrn2_Button::Lyrn2_Button (const juce::String& imageName, bool horizontal)
    : corvane::gui::ImageButton (GuiAssetSource::getInstance().getImage (imageName), horizontal),
      corvane::gui::MidiMappable_GUI_Base (static_cast<juce::Component&> (*this))
{
}

Lyrn2_Button::~Lyrn2_Button()
{
    attachment.reset();
}

void Lyrn2_Button::setQuarterImages (corvane::gui::ImageButton& button, const juce::Image& strip, int onQuarter)
{
    // q is a quarter of the strip's height. For a 100x400 strip with onQuarter 2, on is the rows
    // from 200 to 300 and off is the rows from 0 to 100.
    const auto w = strip.getWidth(), q = strip.getHeight() / 4;
    button.setOnOffImages (cut (strip, { 0, onQuarter * q, w, q }), cut (strip, { 0, 0, w, q }));
}

void Lyrn2_Button::attachToParameter (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    setClickingTogglesState (true);
    // The old binding is released first. An ID that placeForParameter cannot find leaves the
    // button with no attachment.
    attachment.reset();
    parameterID = id;

    if (auto* parameter = placeForParameter (panel, tree, id))
        attachment = std::make_unique<corvane::gui::ButtonAttachment> (*parameter, *this, tree.undoManager);
}

void Lyrn2_Button::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    corvane::gui::ImageButton::paintButton (g, highlighted, down);

    if (! isMidiLearning())
        return;

    const auto label = getLearnLabel();
    drawMidiCCLabel (g, label.box, label.fontHeight);
}

Lyrn2_Button::LearnLabel Lyrn2_Button::getLearnLabel() const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // For w=100 and h=200, the box is (20, 20, 60, 160) and the font height is 54.
    const auto box = juce::Rectangle<float> (0.2f * w, 0.2f * w, juce::jmax (0.0f, 0.6f * w), juce::jmax (0.0f, h - 0.4f * w));
    return { box, 0.9f * box.getWidth() };
}
