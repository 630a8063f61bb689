#include "editor/Lyrn2_Parameter_Display.h"

Lyrn2_Parameter_Display::Lyrn2_Parameter_Display (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree)
{
    text.setJustificationType (juce::Justification::centred);
    text.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (text);
}

void Lyrn2_Parameter_Display::showSliderValue (juce::Slider& slider)
{
    auto* parameter = parameters.getParameter (slider.getName());

    if (parameter == nullptr)
        return;

    shownParameterID = slider.getName();
    text.setText (parameter->getName (50) + ": " + parameter->getCurrentValueAsText(), juce::dontSendNotification);
}

void Lyrn2_Parameter_Display::resized()
{
    text.setBounds (getLocalBounds());
}
