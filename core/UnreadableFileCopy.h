#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Keeps a copy of a settings or library file that exists but cannot be read,
    before a save replaces it: "<file name>.unreadable", numbered when that name
    is taken. Returns the copy, or an invalid File when none could be made. */
juce::File keepUnreadableCopy (const juce::File& file);
} // namespace corvane
