/*
 * Builds the texts and buttons of the alerts the library view shows after a rebuild. afterRebuild
 * chooses which alerts appear and in what order. The duplicates and invalid alerts name their
 * files through listNames, which caps how many it lists.
 */
#include "browser/KvJuce_UPB_LibraryAlerts.h"

juce::String KvJuce_UPB_LibraryAlerts::listNames (const std::vector<juce::String>& paths)
{
    juce::String list;
    int listed = 0;

    for (const auto& path : paths)
    {
        // The check comes before each append: 12 paths list 11 names and then "...", and exactly
        // 11 list all with no "...". Every name keeps its trailing ", ", the last one too.
        if (listed == maxListedNames)
        {
            list << "...";
            break;
        }

        // The file's name as the system reads the path (the list holds full paths).
        list << juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension() << ", ";
        ++listed;
    }

    return list;
}

KvJuce_UPB_LibraryAlerts::Alert KvJuce_UPB_LibraryAlerts::legacy (size_t count)
{
    return { Kind::legacy, "WARNING",
             juce::String ((juce::int64) count) + " legacy patches/banks detected.\n Would you like to convert them to be compatible with this instrument?\n"
                 "(These will be saved into your default save location).",
             { "Yes", "No" } };
}

KvJuce_UPB_LibraryAlerts::Alert KvJuce_UPB_LibraryAlerts::duplicatesFound (const std::vector<juce::String>& paths)
{
    return { Kind::duplicates, "WARNING",
             juce::String ((juce::int64) paths.size()) + " duplicate patch(es) detected.\nOnly one version of these patches will be available.\n\n" + listNames (paths),
             { "OK" } };
}

KvJuce_UPB_LibraryAlerts::Alert KvJuce_UPB_LibraryAlerts::invalidFound (const std::vector<juce::String>& paths)
{
    return { Kind::invalid, "WARNING",
             juce::String ((juce::int64) paths.size()) + " invalid patch(es) detected.\nWould you like to move these files to trash?\n\n" + listNames (paths),
             { "Yes", "No" } };
}

KvJuce_UPB_LibraryAlerts::Alert KvJuce_UPB_LibraryAlerts::addDirectory()
{
    return { Kind::addDirectory, "WARNING", addDirectoryQuestion, { "Yes", "No" } };
}

std::vector<KvJuce_UPB_LibraryAlerts::Alert> KvJuce_UPB_LibraryAlerts::afterRebuild (size_t legacyCount,
                                                                                   const std::vector<juce::String>& duplicates,
                                                                                   const std::vector<juce::String>& invalid,
                                                                                   bool mayAskLegacy)
{
    // The legacy question comes alone: duplicates and invalid files are not shown this time even
    // when there are some.
    if (mayAskLegacy && legacyCount > 0)
        return { legacy (legacyCount) };

    std::vector<Alert> alerts;

    if (! duplicates.empty())
        alerts.push_back (duplicatesFound (duplicates));

    if (! invalid.empty())
        alerts.push_back (invalidFound (invalid));

    // Empty when the rebuild found nothing to report.
    return alerts;
}
