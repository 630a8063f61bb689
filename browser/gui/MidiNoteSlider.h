#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The browser's audition-note slider: a vertical bar over the notes 36 ("C1")
    to 108 ("C7") that shows the note's name. A drag moves the note relative
    to where it started; Ctrl-click and double-click go back to 60 ("C3").
    Drawn by the browser look-and-feel. Message thread only. */
class MidiNoteSlider : public juce::Slider
{
public:
    MidiNoteSlider();

    /** The name of a note from lowestNote to highestNote; empty outside. */
    static juce::String getNoteName (int note);

    juce::String getTextFromValue (double value) override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** A press that reset the note starts no drag. */
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    static constexpr int lowestNote = 36;
    static constexpr int highestNote = 108;
    static constexpr int resetNote = 60;

private:
    bool pressReset = false;
};
