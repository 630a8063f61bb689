#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace corvane
{
/** Text from bytes that came from outside (files, host chunks), read as JUCE
    reads text of unknown encoding:
    - after a UTF-16 byte-order mark, UTF-16 of that byte order: a surrogate
      pair reads as its one character, a surrogate without its partner as
      itself, and an odd last byte is dropped;
    - else UTF-8, after a UTF-8 byte-order mark or without one;
    - else, when the bytes are no valid UTF-8, Windows-1252; but a single
      byte reads as the character of its value (0x80 as U+0080, not the euro).
    The text ends at its first zero character. Reads exactly size bytes and
    never one more, whatever they hold. More than a gigabyte, or too little
    memory to read it, reads as empty text. Any thread. */
juce::String textFromBytes (const void* data, size_t size);
} // namespace corvane
