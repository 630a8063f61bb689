#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Keeps a copy of a settings or library file that exists but cannot be read,
    before a save replaces it: "<file name>.unreadable", numbered when that name
    is taken. A damaged file already kept is not copied again, so a file that
    stays damaged leaves one copy however often it is read. Returns the copy,
    or an invalid File when none could be made. */
juce::File keepUnreadableCopy (const juce::File& file);
} // namespace corvane
