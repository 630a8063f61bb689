// One rule for a patch's name: kept, changed (and said so) or refused with
// the reason, quoting the name as typed.

#include "library/KvJuce_UniversalPatchManager.h"
#include "library/PatchNameRule.h"

#include <gtest/gtest.h>

TEST (PatchNameRule, EachNameIsKeptChangedOrRefusedWithItsReason)
{
    using Verdict = PatchNameRule::Verdict;
    // Two hundred characters is the longest name kept, and the "longest + space" row checks that
    // trimming a trailing space brings it back under the limit.
    const auto longest = juce::String::repeatedString ("a", 200);
    const auto tooLong = juce::String::repeatedString ("Soft ", 41); // 205 characters, 204 without the last space
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("patches");
    // This is the shared tail of every forbidden-character refusal, and each row puts the typed
    // name, quoted, in front of it.
    const juce::String characters = " cannot be used as a patch name: use no slashes, control characters or any of < > : \" | ? *.";

    // In each row, the name is empty when the verdict is refused, and the message is empty when it
    // is kept; an empty message on a changed row asks only that some message be given.
    const struct
    {
        juce::String typed;
        Verdict verdict;
        juce::String name, message;
    } rows[] = {
        { "Soft Strings", Verdict::kept, "Soft Strings", "" },
        { "dir..Pad", Verdict::kept, "dir..Pad", "" },
        { "v1.5 Pad", Verdict::kept, "v1.5 Pad", "" },
        { juce::String::fromUTF8 ("Cordes \xc3\xa9t\xc3\xa9"), Verdict::kept, juce::String::fromUTF8 ("Cordes \xc3\xa9t\xc3\xa9"), "" },
        { longest, Verdict::kept, longest, "" },
        { "Soft Strings...", Verdict::changed, "Soft Strings",
          "A patch name cannot start or end with a space, nor end with a dot: \"Soft Strings...\" becomes \"Soft Strings\"." },
        { " Pad . . ", Verdict::changed, "Pad",
          "A patch name cannot start or end with a space, nor end with a dot: \" Pad . . \" becomes \"Pad\"." },
        { longest + " ", Verdict::changed, longest, {} },
        { "", Verdict::refused, "", "Please enter a name for the patch." },
        { " .. ", Verdict::refused, "", "\" .. \" cannot be used as a patch name: it is made of spaces and dots only." },
        { tooLong, Verdict::refused, "", "This name is too long: a patch name can have at most 200 characters, and it has 204." },
        { "AC/DC Pad", Verdict::refused, "", "\"AC/DC Pad\"" + characters },
        { "../Evil", Verdict::refused, "", "\"../Evil\"" + characters },
        { "Back\\slash", Verdict::refused, "", "\"Back\\slash\"" + characters },
        { "Why?", Verdict::refused, "", "\"Why?\"" + characters },
        { "Tab\there", Verdict::refused, "", "\"Tab\there\"" + characters },
        { "con.strings", Verdict::refused, "", "\"con.strings\" cannot be used as a patch name: the system keeps \"con\" for a device." },
        { "COM1", Verdict::refused, "", "\"COM1\" cannot be used as a patch name: the system keeps \"COM1\" for a device." },
        { "COM0", Verdict::kept, "COM0", "" },
        { "Console", Verdict::kept, "Console", "" },
    };

    // Each row goes through PatchNameRule::check first, then through the manager's name and file
    // helpers, which must agree with it.
    for (const auto& row : rows)
    {
        // Failures are labelled with the quoted input, so the failing row can be told apart in a
        // long table.
        SCOPED_TRACE (row.typed.quoted());
        const auto result = PatchNameRule::check (row.typed);
        EXPECT_EQ (result.verdict, row.verdict);
        EXPECT_EQ (result.name, row.name);

        // Kept rows must give an empty message, and rows with a written message must match it word
        // for word.
        if (row.message.isNotEmpty() || row.verdict == Verdict::kept)
        {
            EXPECT_EQ (result.message, row.message);
        }
        else
        {
            // Only the "longest + space" row reaches here, so its exact wording is left open.
            EXPECT_TRUE (result.message.isNotEmpty());
        }

        // Every save, import and conversion names its file by the same rule.
        EXPECT_EQ (KvJuce_UniversalPatchManager::makeLegalPatchName (row.typed), row.name);
        // The folder is never created, because only its path is joined with the name.
        const auto file = KvJuce_UniversalPatchManager::getPatchFileFor (row.typed, folder.getFullPathName());
        // A refused name gives a default juce::File, while "Soft Strings..." gives "patches/Soft
        // Strings.xml".
        EXPECT_EQ (file, row.name.isEmpty() ? juce::File() : folder.getChildFile (row.name + ".xml"));
    }
}
