#pragma once

#include "editor/Lyrn2_GUI_Base.h"

/** The strip above the keyboard that shows the note-range bars. The main
    section puts the range component in it; it takes no clicks itself, so
    the keys it overlaps stay playable. */
class Lyrn2_Keyboard_Panel : public Lyrn2_GUI_Base
{
public:
    Lyrn2_Keyboard_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                          juce::AudioProcessorEditor& editor, Lyrn2_GUI_Base* parentGUI);
    ~Lyrn2_Keyboard_Panel() override;

    /** Gives the range component its box, in this panel's own coordinates. */
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_Keyboard_Panel)
};
