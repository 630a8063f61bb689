#pragma once

#include "core/Lyrn2AudioProcessor.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

/** The instrument the fuzz targets feed: a temporary data root with tiny
    generated banks, catalogue and factory patches, the calling thread as the
    message thread and one processor, kept for the whole run and torn down at
    exit. */
namespace lyrnfuzz::world
{
void setUp();
Lyrn2AudioProcessor& processor();

/** Delivers what has been posted to the message thread. */
void pump();

/** The folder that holds the data root and nothing else of ours. */
juce::File sandbox();

/** Every file and folder below a folder: size (-1 for a folder) and modification time. */
using Snapshot = std::map<juce::String, std::pair<juce::int64, juce::int64>>;
Snapshot snapshot (const juce::File& folder);

juce::File factoryPatchesFolder();
juce::File userPatchesFolder();

/** The bytes of a compressed tree file for an input. An input whose first
    byte is even is the file itself (after that byte); an odd first byte makes
    the rest a plain tree stream that is compressed here, so that mutations
    reach the tree reader and not only the zlib check. */
juce::MemoryBlock treeFileFromInput (const std::uint8_t* data, std::size_t size);

/** The two seeds of a tree: the file as written, and its plain stream. */
void addTreeSeeds (std::vector<juce::MemoryBlock>& seeds, const juce::ValueTree& tree);

/** Removes the copies of unreadable files kept beside file (the run makes many). */
void removeUnreadableCopies (const juce::File& file);
} // namespace lyrnfuzz::world
