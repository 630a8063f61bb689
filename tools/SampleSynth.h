#pragma once

#include <juce_core/juce_core.h>

namespace content
{
/** Synthesises our own sustained ensemble samples, one per note, each a
    seamless loop with tape-like wow and a little hiss. */
class SampleSynth
{
public:
    enum class Timbre { strings, bass, choir, organ };
    enum class Format { aiff, wav };

    struct Settings
    {
        Timbre timbre = Timbre::strings;
        Format format = Format::aiff;
        bool stereo = false;
        double sampleRate = 44100.0;
        double loopSeconds = 1.5;
        juce::uint32 seed = 1;
    };

    /** The whole AIFF or WAV file of one note.

        AIFF: a short fade-in, then the loop (markers 1 and 2, sustain loop in
        the instrument chunk), then a few frames that continue it.
        WAV: the whole file is the loop (sample-loop chunk over all frames,
        type 1: our engine loops a WAV whole when its loop type is not 0). */
    static juce::MemoryBlock renderNote (const Settings& settings, int midiNote);

    /** The loop and length of a note as renderNote writes it. The loop is about
        loopSeconds long: as long as a whole number of the note's cycles. */
    struct Layout { int fadeIn = 0, loopStart = 0, loopEnd = 0, length = 0; };
    static Layout getLayout (const Settings& settings, int midiNote);
};
} // namespace content
