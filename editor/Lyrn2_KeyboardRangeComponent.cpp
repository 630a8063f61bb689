/*
 * Wraps the range slider. It sizes the slider into its layout row and registers it with the
 * per-instance tree for edit-mode changes. It paints the slider's bars in this component's
 * coordinates and forwards presses and drags to the slider in the slider's own coordinates.
 */
#include "editor/Lyrn2_KeyboardRangeComponent.h"

#include "editor/Lyrn2_Image_Keyboard.h"

Lyrn2_KeyboardRangeComponent::Lyrn2_KeyboardRangeComponent (juce::AudioProcessorValueTreeState& parameters,
                                                            juce::ValueTree& perInstance, juce::AudioProcessorEditor& editorToUse,
                                                            Lyrn2_GUI_Base* parent, Lyrn2_Image_Keyboard& keyboard)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      slider (keyboard, parameters)
{
    setInterceptsMouseClicks (false, true);
    // Undone in the destructor, before the slider member is destroyed.
    perInstanceSettings.addListener (&slider);
    addAndMakeVisible (slider);
}

Lyrn2_KeyboardRangeComponent::~Lyrn2_KeyboardRangeComponent()
{
    perInstanceSettings.removeListener (&slider);
}

void Lyrn2_KeyboardRangeComponent::resized()
{
    // The slider's row, moved down by a quarter of this component's height.
    static constexpr auto& box = LayoutBoxes::get ("Keyboard.RangeSlider");
    const int h = getHeight();
    // Example: a height of 100 moves the row down 25 pixels and limits the slider's height to 50
    // or the box's height, whichever is smaller.
    const auto area = getBoxInGUI (box).translated (0, juce::roundToInt (h * 0.25));
    slider.setBounds (area.withHeight (juce::jmin (box.h, juce::roundToInt (h * 0.5))));
    slider.placeBarsFromParameters();
}

void Lyrn2_KeyboardRangeComponent::paint (juce::Graphics& g)
{
    slider.paintBars (g);
}

void Lyrn2_KeyboardRangeComponent::mouseDown (const juce::MouseEvent& e)
{
    slider.mouseDown (e.getEventRelativeTo (&slider));
}

void Lyrn2_KeyboardRangeComponent::mouseDrag (const juce::MouseEvent& e)
{
    slider.mouseDrag (e.getEventRelativeTo (&slider));
}
