#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The alerts the library view shows after a rebuild of the library, as
    texts: the view only shows them. Alerts are titled "WARNING"; only the
    first button acts. */
struct KvJuce_UPB_LibraryAlerts
{
    enum class Kind { legacy, duplicates, invalid, addDirectory };

    struct Alert
    {
        Kind kind;
        juce::String title, message;
        juce::StringArray buttons;
    };

    /** At most 11 file names without folder or extension, each followed by
        ", ", then "..." when there are more. */
    static juce::String listNames (const std::vector<juce::String>& paths);

    /** What follows a rebuild, in order: the legacy question alone when it
        found legacy presets and may ask; otherwise the duplicates notice, then
        the invalid-files question, each only when there are such files. */
    static std::vector<Alert> afterRebuild (size_t legacyCount, const std::vector<juce::String>& duplicates,
                                            const std::vector<juce::String>& invalid, bool mayAskLegacy);

    static Alert legacy (size_t count);
    static Alert duplicatesFound (const std::vector<juce::String>& paths);
    static Alert invalidFound (const std::vector<juce::String>& paths);

    /** Asked when patches went into a folder outside the directory list
        (a save, a conversion): buttons "Yes" (add it and rescan), "No". */
    static Alert addDirectory();
    static constexpr const char* addDirectoryQuestion =
        "Could not find the directory for your newly saved patch. Would you like to add this directory now?\n"
        " This process will rescan all patches.";

    static constexpr int maxListedNames = 11;
};
