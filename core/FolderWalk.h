#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace corvane
{
/** Walks a folder and every folder below it, depth first in the order the
    file system lists them (as JUCE's recursive search does), and asks
    whether to stop at every entry it meets, file or folder, matching or not:
    a stop is heard after at most one entry's read, however large the folder.
    A folder reached again through a symbolic link is not walked twice. Any
    thread. */
class FolderWalk
{
public:
    using ShouldStop = std::function<bool()>;
    using OnFile = std::function<void (const juce::DirectoryEntry& file)>;

    /** Calls onFile for every file below folder whose name matches one of the
        wildcards ("*.xml;*.dorn", compared as the file system compares names);
        hidden files and folders are skipped unless includeHidden. True when
        the walk reached its end (at once for a folder that does not exist),
        false when shouldStop (which may be empty) asked it to stop. */
    static bool walk (const juce::File& folder, const juce::String& wildcards, bool includeHidden,
                      const ShouldStop& shouldStop, const OnFile& onFile);

    /** Appends the matching files to files, in walk order; as walk. */
    static bool listFiles (const juce::File& folder, const juce::String& wildcards, bool includeHidden,
                           const ShouldStop& shouldStop, juce::Array<juce::File>& files);

    /** Folders deeper than this below the walked one are not entered. */
    static constexpr int maxDepth = 128;
};
} // namespace corvane
