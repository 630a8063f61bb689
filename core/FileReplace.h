#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** Puts a finished temporary file in its target's place in one step (a rename
    over the target): a reader at that moment opens the old file or the new
    one, never none and never a part. JUCE's own replace is not one step
    everywhere (wine's ReplaceFile moves the target away first). False when
    the target could not be replaced; the temporary file then stays for its
    owner to delete. Any thread; it may wait a moment for a reader to let go. */
bool replaceWithTemporary (const juce::TemporaryFile& temp);
} // namespace corvane
