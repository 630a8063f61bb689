#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace content
{
/** Small sample images, each with one chunk that JUCE's AIFF or WAV reader turns
    into text while opening it: those it read past the end of (an INFO value that
    is only a byte-order mark, category tags of one or two letters, XML cut inside
    a character) or looped on for ever (a cue list running past the image), and
    their neighbours (text cut inside a character, UTF-16 marks with odd counts,
    marker names that are only marks). Each is a whole, playable sample
    otherwise: 400 mono 16-bit frames, frame i holding i * 16, at 44.1 kHz; AIFF
    ones loop from marker 1 (frame 100) to marker 2 (frame 300), WAV ones loop
    whole.

    For the sound's tests and as fuzzing seeds. */
struct HostileSample
{
    const char* name;
    juce::MemoryBlock image;
    bool looping = true;
    int loopStart = 0, loopEnd = 0;
};

std::vector<HostileSample> makeHostileSamples();

/** Images JUCE's readers open but cannot decode: no sound data chunk (its reader
    would read from a position it never set), sound data before 4-bit frames (a
    division by zero), a negative channel count with no frames, 12-bit frames
    (nothing to convert them). A sound leaves each empty. */
std::vector<HostileSample> makeUndecodableSamples();

/** The frames every hostile sample holds. */
constexpr int hostileSampleLength = 400;
constexpr int hostileSampleStep = 16;
} // namespace content
