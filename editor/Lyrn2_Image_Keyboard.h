#pragma once

#include "gui_lib/Image_Keyboard.h"

#include <memory>

/** The keyboard at the foot of the instrument window: the image keyboard on
    the processor's keyboard state, showing the instrument's range 48 to 96
    (29 white keys across its width). Clicked notes reach both layers as MIDI
    notes do; held notes show whatever played them. It does not take the
    keyboard focus: computer keys reach the editor's commands instead. */
class Lyrn2_Image_Keyboard : public corvane::gui::Image_Keyboard
{
public:
    /** The "user" tree is only passed through. */
    Lyrn2_Image_Keyboard (std::shared_ptr<juce::ValueTree> userSettings, juce::AudioProcessorEditor& editor,
                          corvane::MidiKeyboardState& state);

    void resized() override;

    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour noteFillColour) override;

    static constexpr int lowestNote = 48;
    static constexpr int highestNote = 96;
    static constexpr int numWhiteKeys = 29;

private:
    [[maybe_unused]] juce::AudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_Image_Keyboard)
};
