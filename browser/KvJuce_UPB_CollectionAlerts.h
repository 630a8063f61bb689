#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The texts of the collection panel's alerts, and which one an import result
    gives. The codes are the metadata library's import results, with 5 the
    panel's own "nothing selected". */
class KvJuce_UPB_CollectionAlerts
{
public:
    struct Alert
    {
        juce::String title, message;
    };

    /** The alert of a code (1 to 6), naming the instrument (1) or the
        collection (4); none for any other code. */
    static std::optional<Alert> forCode (int code, const juce::String& instrument, const juce::String& name);

    /** The alert an import of file that answered result gives, or none: for 0
        the caller shows its summary instead. When the library reported the
        failure itself on the error channel, the channel's alert is the one
        alert: none here. */
    static std::optional<Alert> forImportResult (int result, const juce::File& file, bool reportedOnChannel);

    /** Whether the import result goes on to the summary and the refresh. */
    static bool importSucceeded (int result) noexcept { return result == 0; }

    static constexpr int noSelection = 5;

    static constexpr const char* deleteTitle = "WARNING";
    static constexpr const char* deleteMessage = "Move the selected collection to the trash?\nThis action cannot be undone.";

    /** Asked before a collection of an expansion is deleted; its patches keep
        their files, the archive goes only on "Yes". */
    static Alert archiveQuestion (const juce::String& archiveStem);

    /** After a delete: the files of the collection that stayed on disk (the
        duplicates, which no entry names), so that their coming back at the
        next scan is no surprise. Lists at most maxListedFiles paths. */
    static Alert filesLeftAfterDelete (const juce::String& collection, const juce::StringArray& paths);

    static constexpr int maxListedFiles = 5;
};
