/*
 * A note slider with a Ctrl-click reset that also suppresses the drag and release following that
 * press.
 */
#include "browser/gui/MidiNoteSlider.h"

#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

#include <utility>

MidiNoteSlider::MidiNoteSlider()
{
    setSliderStyle (juce::Slider::LinearBarVertical);
    setRange (lowestNote, highestNote, 1.0);
    setNumDecimalPlacesToDisplay (0);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderSnapsToMousePosition (false);
}

juce::String MidiNoteSlider::getNoteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };

    if (note < lowestNote || note > highestNote)
        return {};

    // 36 is "C1": the octave number counts from the lowest note.
    const int offset = note - lowestNote;
    // Note 61 gives offset 25, names[1] "C#" and octave 25 / 12 + 1 = 3, so "C#3". Note 108 gives
    // "C7".
    return names[offset % 12] + juce::String (offset / 12 + 1);
}

juce::String MidiNoteSlider::getTextFromValue (double value)
{
    return getNoteName (juce::roundToInt (value));
}

void MidiNoteSlider::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lf->drawMidiNoteSlider (g, *this);
}

void MidiNoteSlider::mouseDown (const juce::MouseEvent& e)
{
    // Remembered for the whole press, so mouseDrag and mouseUp skip the slider's own handling.
    pressReset = e.mods.isCtrlDown();

    if (pressReset)
    {
        // An asynchronous notification, so listeners hear of the reset after this mouse handler
        // returns.
        setValue (resetNote, juce::sendNotificationAsync);
        return;
    }

    juce::Slider::mouseDown (e);
}

void MidiNoteSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressReset)
        juce::Slider::mouseDrag (e);
}

void MidiNoteSlider::mouseUp (const juce::MouseEvent& e)
{
    // std::exchange clears the flag, so the next press starts fresh.
    if (! std::exchange (pressReset, false))
        juce::Slider::mouseUp (e);
}

void MidiNoteSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    setValue (resetNote, juce::sendNotificationAsync);
    // The value is reset before the slider's own double-click handling runs.
    juce::Slider::mouseDoubleClick (e);
}
