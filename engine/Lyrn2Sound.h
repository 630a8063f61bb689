#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** One root note's sample of a layer. */
class Lyrn2Sound : public juce::SynthesiserSound
{
public:
    Lyrn2Sound (int layer, int rootNote);

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;

    int getLayer() const noexcept { return layer; }
    int getRootNote() const noexcept { return rootNote; }

private:
    const int layer;
    const int rootNote;
};
