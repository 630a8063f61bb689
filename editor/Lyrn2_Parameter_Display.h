#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The header's read-out: the current patch's name at rest, the name and
    value of a parameter while it is being edited or clicked.

    Stand-in: it shows the value of a clicked slider until the next click;
    the header issue replaces it in place (see the notes on stand-ins). */
class Lyrn2_Parameter_Display : public juce::Component
{
public:
    explicit Lyrn2_Parameter_Display (juce::AudioProcessorValueTreeState& parameters);

    /** Shows the parameter whose ID is the slider's component name; nothing
        for any other slider. */
    void showSliderValue (juce::Slider& slider);

    /** The parameter last shown; empty when none. */
    juce::String getShownParameterID() const { return shownParameterID; }

    void resized() override;

private:
    juce::AudioProcessorValueTreeState& parameters;
    juce::Label text;
    juce::String shownParameterID;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_Parameter_Display)
};
