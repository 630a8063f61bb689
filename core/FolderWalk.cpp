/*
 * Walks a folder tree without recursion, using a stack of plain directory iterators, one per open
 * folder. Each loop pass advances the top iterator by one entry and asks shouldStop first. A found
 * folder is pushed at once, which gives depth-first order. A set of resolved link targets keeps
 * any folder from being entered twice, and the stack size caps depth. listFiles is walk with a
 * callback that collects files.
 */
#include "core/FolderWalk.h"

#include <set>
#include <vector>

namespace corvane
{
bool FolderWalk::walk (const juce::File& folder, const juce::String& wildcards, bool includeHidden,
                       const ShouldStop& shouldStop, const OnFile& onFile)
{
    // "*.xml, *.dorn" splits on the comma and trims to two patterns. Empty wildcards leave no
    // pattern, so no file matches, though every entry is still visited.
    auto patterns = juce::StringArray::fromTokens (wildcards, ";,", "\"'");
    patterns.trim();
    patterns.removeEmptyStrings();
    const bool ignoreCase = ! juce::File::areFileNamesCaseSensitive();

    const auto matches = [&patterns, ignoreCase] (const juce::String& name)
    {
        for (const auto& p : patterns)
            if (name.matchesWildcard (p, ignoreCase))
                return true;

        return false;
    };

    // A missing folder counts as a finished walk.
    if (! folder.isDirectory())
        return true;

    // One plain (not recursive) iterator per open folder: each of its steps
    // reads one entry, and every entry comes back, so that a stop is heard
    // between any two, and hidden folders are never entered.
    std::set<juce::String> walked { folder.getLinkedTarget().getFullPathName() };
    std::vector<juce::RangedDirectoryIterator> open;
    open.emplace_back (folder, false, "*", juce::File::findFilesAndDirectories);

    while (! open.empty())
    {
        if (shouldStop != nullptr && shouldStop())
            return false;

        auto& current = open.back();

        // A default iterator is the end position; the finished folder is popped and its parent
        // resumes.
        if (current == juce::RangedDirectoryIterator())
        {
            open.pop_back();
            continue;
        }

        const auto entry = *current;
        // The iterator is advanced before anything is pushed, because emplace_back may reallocate
        // the vector and leave current dangling.
        ++current;

        if (entry.isHidden() && ! includeHidden)
            continue;

        if (entry.isDirectory())
        {
            const auto target = entry.getFile().getLinkedTarget().getFullPathName();

            // Depth is counted in open folders. The root gives size 1, so its subfolders enter,
            // while a folder opened at size 129 (128 levels below) has its subfolders skipped. The
            // depth test comes first, so a skipped folder is not recorded as walked.
            if ((int) open.size() <= maxDepth && walked.insert (target).second)
                open.emplace_back (entry.getFile(), false, "*", juce::File::findFilesAndDirectories);
        }
        else if (matches (entry.getFile().getFileName()))
        {
            // Only files that are not folders reach onFile; a folder name that matches is not
            // reported.
            onFile (entry);
        }
    }

    return true;
}

bool FolderWalk::listFiles (const juce::File& folder, const juce::String& wildcards, bool includeHidden,
                            const ShouldStop& shouldStop, juce::Array<juce::File>& files)
{
    return walk (folder, wildcards, includeHidden, shouldStop, [&files] (const juce::DirectoryEntry& entry)
    {
        files.add (entry.getFile());
    });
}
} // namespace corvane
