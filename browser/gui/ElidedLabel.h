#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label that shows its text on one line in its look-and-feel's label
    font, cut with "..." where it is too long. JUCE's own label breaks a long
    text over as many lines as its height holds and shrinks the font until it
    fits them (a long save location shrank to 4 px). Message thread only. */
class ElidedLabel : public juce::Label
{
public:
    void paint (juce::Graphics&) override;
};
