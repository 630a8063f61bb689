#pragma once

#include <juce_core/juce_core.h>

/** A sample file image (AIFF or WAV, as a bank hands it over) rebuilt for
    JUCE's readers.

    JUCE's AIFF and WAV readers turn every metadata chunk into text while they
    open a file, and that text code reads past blocks sized exactly to the
    chunk (a value that is only a byte-order mark, a name cut inside a
    character, a category tag shorter than three letters). A bank is outside
    input, so its images never reach those readers as they are.

    readableCopy walks the image the way JUCE's reader of its format does, with
    every read bounded by the image, and writes a plain image of the same format
    that JUCE's reader decodes to the same channels, rate, length, sample frames
    and loop record (AIFF: the instrument chunk's sustain loop, with the two
    markers it names as markers 1 and 2; WAV: the first sample loop): the format
    chunk, the loop chunks, the sound data as the reader would have read it, and
    no text at all (marker names, comments, categories, INFO lists, XML and the
    like are left out; nothing here uses them). Chunk sizes that overrun the
    image, odd sizes, truncated headers and repeated chunks are taken as JUCE's
    reader takes them. */
class SampleImage
{
public:
    /** The rebuilt image, or an empty block when JUCE's readers would not open
        the image, or would open it into something that cannot be decoded (no
        sound data chunk, a sample size they cannot convert, a frame size that
        does not match the channels). Costs one pass over the headers and one copy
        of the sound data; never reads outside [data, data + numBytes). */
    static juce::MemoryBlock readableCopy (const void* data, size_t numBytes);
};
