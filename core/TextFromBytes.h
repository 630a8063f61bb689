#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace corvane
{
/** Text from bytes that came from outside (files, host chunks): UTF-8, or
    UTF-16 after its byte-order mark, or else Windows-1252, as JUCE reads
    text of unknown encoding. Reads exactly size bytes and never one more,
    whatever they hold; more than a gigabyte reads as empty text. Any thread. */
juce::String textFromBytes (const void* data, size_t size);
} // namespace corvane
