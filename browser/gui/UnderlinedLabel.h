#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A title of the patch information panel: a label underlined along the left
    80 % of its bottom edge in its text colour. */
class UnderlinedLabel : public juce::Label
{
public:
    using juce::Label::Label;

    void paint (juce::Graphics&) override;
};
