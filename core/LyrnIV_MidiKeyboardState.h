#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The keyboard state shared by the processor and the on-screen keyboards;
    notes played on screen are shifted by the note offset. */
class LyrnIV_MidiKeyboardState : public juce::MidiKeyboardState
{
public:
    LyrnIV_MidiKeyboardState() = default;

    void setNoteOffset (int offset) noexcept { noteOffset = offset; }
    int getNoteOffset() const noexcept { return noteOffset; }

private:
    int noteOffset = 0;
};
