/*
 * Checks the alert texts a library rebuild can raise and the order in which they follow it.
 * `listNames` prints file names without their last extension, separated by ", ", and stops after
 * eleven. The invalid, duplicate and legacy alerts each carry a title, buttons and a count in
 * their message. `afterRebuild` picks the alerts from the legacy count, the duplicate and invalid
 * paths, and whether the legacy question may be asked.
 */
#include "browser/KvJuce_UPB_LibraryAlerts.h"

#include <gtest/gtest.h>

namespace
{
using Alerts = KvJuce_UPB_LibraryAlerts;

// Paths are numbered from 1 and end in ".v2.xml", so only ".xml" is dropped and names read "Pad
// 1.v2".
std::vector<juce::String> files (int count, const juce::String& stem)
{
    std::vector<juce::String> paths;

    for (int i = 1; i <= count; ++i)
        paths.push_back (juce::File::getCurrentWorkingDirectory().getChildFile ("My Patches/" + stem + " " + juce::String (i) + ".v2.xml")
                             .getFullPathName());

    return paths;
}
} // namespace

TEST (LibraryAlerts, NameListsStopAfterElevenNames)
{
    EXPECT_EQ (Alerts::listNames (files (2, "Pad")), "Pad 1.v2, Pad 2.v2, ");
    // Another system's separator is part of the name.
    const juce::String foreign = juce::File::getSeparatorChar() == '/' ? "C:\\Patches\\Odd.xml" : "/data/Patches/Odd.xml";
    EXPECT_EQ (Alerts::listNames ({ foreign }), foreign.dropLastCharacters (4) + ", ");

    const auto invalid = Alerts::invalidFound (files (13, "Bad"));
    EXPECT_EQ (invalid.title, "WARNING");
    EXPECT_EQ (invalid.buttons, (juce::StringArray { "Yes", "No" }));
    // Thirteen names show the first eleven, then "..." without a trailing comma.
    EXPECT_EQ (invalid.message, "13 invalid patch(es) detected.\nWould you like to move these files to trash?\n\n"
                                "Bad 1.v2, Bad 2.v2, Bad 3.v2, Bad 4.v2, Bad 5.v2, Bad 6.v2, Bad 7.v2, Bad 8.v2, Bad 9.v2, Bad 10.v2, Bad 11.v2, ...");
    // Exactly eleven names end with the usual ", " and no ellipsis.
    EXPECT_TRUE (Alerts::listNames (files (11, "Bad")).endsWith ("Bad 11.v2, "));
}

TEST (LibraryAlerts, WhatFollowsARebuildAndInWhichOrder)
{
    using Kind = Alerts::Kind;
    struct Case
    {
        const char* what;
        size_t legacy;
        int duplicates, invalid;
        bool mayAskLegacy;
        std::vector<Kind> shown;
    };

    // A legacy count above zero shows the legacy question alone, hiding the duplicates and invalid
    // files. When the question may not be asked, it is skipped and the other alerts follow.
    // Duplicates always come before invalid files.
    const Case cases[] = {
        { "nothing found", 0, 0, 0, true, {} },
        { "legacy presets: the question alone", 4, 3, 2, true, { Kind::legacy } },
        { "no legacy presets: straight to the files", 0, 3, 2, true, { Kind::duplicates, Kind::invalid } },
        { "after a conversion: never the legacy question", 4, 0, 2, false, { Kind::invalid } },
        { "duplicates only", 0, 1, 0, true, { Kind::duplicates } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto alerts = Alerts::afterRebuild (c.legacy, files (c.duplicates, "Dup"), files (c.invalid, "Bad"), c.mayAskLegacy);
        std::vector<Kind> shown;

        for (const auto& alert : alerts)
            shown.push_back (alert.kind);

        EXPECT_EQ (shown, c.shown);
    }

    const auto duplicates = Alerts::afterRebuild (0, files (3, "Dup"), {}, true).front();
    EXPECT_EQ (duplicates.message, "3 duplicate patch(es) detected.\nOnly one version of these patches will be available.\n\nDup 1.v2, Dup 2.v2, Dup 3.v2, ");
    // The duplicate alert only informs, so it has a single "OK" button.
    EXPECT_EQ (duplicates.buttons, juce::StringArray { "OK" });
    EXPECT_EQ (Alerts::legacy (4).message, "4 legacy patches/banks detected.\n Would you like to convert them to be compatible with this instrument?\n"
                                           "(These will be saved into your default save location).");
}
