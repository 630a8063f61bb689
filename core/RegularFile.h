#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

/** Reading files that the user's folders may hold under any name: a FIFO
    blocks its reader until something writes to it, a device never ends. Only
    regular files (symbolic links followed) are opened, and opening never
    waits. Any thread. */
namespace corvane
{
/** True for a regular file, after symbolic links. */
bool isRegularFile (const juce::File& file);

/** Opens a regular file for reading ("rb"); null for anything else, with
    errno set (EINVAL for a file that is not regular). */
std::FILE* openRegularFile (const juce::String& path);

/** Reads a whole regular file of at most maxBytes. False with a reason for
    the user otherwise. */
bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& content, juce::String& error);
} // namespace corvane
