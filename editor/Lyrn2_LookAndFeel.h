#pragma once

#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

/** The instrument's look: the base look on a sheet whose accent reads
    antique white, dark flat buttons with a state-coloured frame, and
    "Sintony" labels at a fixed size.

    Each instrument GUI makes its own the process default while it lives
    (JUCE asks the default look for every typeface and for what no component
    overrides). Several editors may be open at once: the default always
    belongs to the most recent GUI still alive, and none is left once the
    last one has gone. Message thread. */
class Lyrn2_LookAndFeel : public KvJuce_UPB_LookAndFeel
{
public:
    /** The base sheet with its accent read as 0xfffaebd7 (the stored field keeps its default). */
    class StyleSheet : public UPB_StyleSheet
    {
    public:
        juce::Colour getAccentColour() const override { return juce::Colour (0xfffaebd7); }
    };

    Lyrn2_LookAndFeel();
    ~Lyrn2_LookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** Makes this look the process default. */
    void makeProcessDefault();
    /** Gives up the default when it is this look's: to the most recent look
        still made default, or to none. Called by the destructor too. */
    void releaseProcessDefault();

    static constexpr float labelFontHeight = 37.7f;

private:
    JUCE_DECLARE_NON_COPYABLE (Lyrn2_LookAndFeel)
};
