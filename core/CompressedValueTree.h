#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Tree files: one juce::ValueTree stream inside a zlib stream (RFC 1950), the
    format of the props file, the metadata library, the bank catalogue and
    exported collections. */
namespace corvane
{
/** Limits on what a stored tree may hold: files come from disk and may be
    damaged or hostile. */
constexpr size_t maxTreeBytes = 128 * 1024 * 1024;
constexpr int maxTreeDepth = 32;

/** An invalid tree for a missing, empty, unreadable or malformed file. */
juce::ValueTree loadCompressedValueTree (const juce::File& file);

/** The tree a zlib stream holds, read strictly: an invalid tree unless it
    decompresses to at most maxTreeBytes that are exactly one well-formed tree
    (see parseValueTree). */
juce::ValueTree readCompressedValueTree (juce::InputStream& compressed);

/** The tree a decompressed stream holds, or an invalid one unless the bytes
    are exactly one well-formed tree nested at most maxTreeDepth deep. */
juce::ValueTree parseValueTree (const void* data, size_t size);

/** Replaces the file atomically: the stream goes to a temporary sibling that
    is renamed over the file only when it was written completely, so a failed
    save leaves the old file as it was. Writers in one process take turns
    under one lock. Creates missing parent folders. */
bool saveCompressedValueTree (const juce::ValueTree& tree, const juce::File& file);

/** The bytes saveCompressedValueTree writes for the tree. */
juce::MemoryBlock compressValueTree (const juce::ValueTree& tree);

/** Replaces the file with those bytes as saveCompressedValueTree does. */
bool saveCompressedData (const juce::MemoryBlock& compressed, const juce::File& file);
} // namespace corvane
