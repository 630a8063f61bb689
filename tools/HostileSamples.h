#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace content
{
/** Small sample images, each with one chunk that JUCE's AIFF or WAV reader has
    read past the end of (or looped on) while opening it: text that is only a
    byte-order mark or ends inside a character, short category tags, lists that
    run past the image. Each is a whole, playable sample otherwise: 400 mono
    16-bit frames, frame i holding i * 16, at 44.1 kHz; AIFF ones loop from
    marker 1 (frame 100) to marker 2 (frame 300), WAV ones loop whole.

    For the sound's tests and as fuzzing seeds. */
struct HostileSample
{
    const char* name;
    juce::MemoryBlock image;
    bool looping = true;
    int loopStart = 0, loopEnd = 0;
};

std::vector<HostileSample> makeHostileSamples();

/** The frames every hostile sample holds. */
constexpr int hostileSampleLength = 400;
constexpr int hostileSampleStep = 16;
} // namespace content
