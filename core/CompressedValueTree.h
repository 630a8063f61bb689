#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Tree files: one juce::ValueTree stream inside a zlib stream (RFC 1950), the
    format of the props file, the metadata library, the bank catalogue and
    exported collections. */
namespace corvane
{
/** An invalid tree for a missing, empty, unreadable or malformed file. */
juce::ValueTree loadCompressedValueTree (const juce::File& file);

/** Replaces the file atomically: the stream goes to a temporary sibling that
    is renamed over the file only when it was written completely, so a failed
    save leaves the old file as it was. Writers in one process take turns
    under one lock. Creates missing parent folders. */
bool saveCompressedValueTree (const juce::ValueTree& tree, const juce::File& file);
} // namespace corvane
