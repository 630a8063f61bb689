/*
 * Tests the static directory-list helpers: adding a chosen folder at the selected row, refusing
 * folders already covered, removing rows, restoring defaults, row texts and coverage. The
 * expectations treat rows 0 and 1 as fixed slots that are replaced in place, and every row from 3
 * on as an extra that is appended or removed. The helpers `folders` and `names` turn comma strings
 * into file arrays and back, so each case can state its list as text. An empty name between two
 * commas stands for a row that has been emptied.
 */
#include "browser/KvJuce_UPB_DirectoryList.h"

#include <gtest/gtest.h>

namespace
{
using List = KvJuce_UPB_DirectoryList;
using Outcome = List::Outcome;

// Every name is relative to this root, so `names` can print paths relative to it, and
// `isDirectoryCovered` can be tested on the root itself.
const juce::File base ("/patches");

/** "F,U,,X" -> folders under base; an empty name is an emptied row. */
juce::Array<juce::File> folders (const juce::String& names)
{
    juce::Array<juce::File> list;
    // No quote characters are passed, and consecutive commas give an empty token. "F,,L" therefore
    // becomes three rows, the middle one a default `juce::File`.
    for (const auto& name : juce::StringArray::fromTokens (names, ",", ""))
        list.add (name.isEmpty() ? juce::File() : base.getChildFile (name));
    return list;
}

juce::String names (const juce::Array<juce::File>& list)
{
    juce::StringArray out;
    for (const auto& f : list)
        out.add (f == juce::File() ? juce::String() : f.getRelativePathFrom (base));
    return out.joinIntoString (",");
}
} // namespace

TEST (DirectoryList, RowsKeepTheirRolesThroughEveryEdit)
{
    // Used only by the reset checks after the case table, not by the cases.
    const auto defaults = folders ("F,U,L");

    struct Case
    {
        const char* what;
        std::function<Outcome (juce::Array<juce::File>&)> edit;
        Outcome outcome;
        const char* after;
    };

    // Row -1 stands for no selection. The returned edit replaces or appends according to the row,
    // as each case expects.
    const auto choose = [] (int row, const char* name)
    {
        return [=] (juce::Array<juce::File>& l) { return List::addChosenDirectory (l, row, base.getChildFile (name)); };
    };

    // The cases show three rules. "U/Sub" and "X" are covered, but "Ux" is added, so coverage
    // compares whole path components and not string prefixes. Picking an already-listed "X" into
    // row 0 is refused as `covered`, while `addDirectory` on it reports `alreadyListed`.
    // `removeDirectory`'s bool is mapped onto `added` or `covered` only to fit the table.
    const Case cases[] = {
        { "row 0 selected: the chosen folder replaces Factory", choose (0, "NewF"), Outcome::added, "NewF,U,L,X" },
        { "row 1 selected: it replaces User", choose (1, "NewU"), Outcome::added, "F,NewU,L,X" },
        { "row 3 selected: it is appended", choose (3, "Y"), Outcome::added, "F,U,L,X,Y" },
        { "no row selected: it is appended", choose (-1, "Y"), Outcome::added, "F,U,L,X,Y" },
        { "a sub-folder of User is refused", choose (3, "U/Sub"), Outcome::covered, "F,U,L,X" },
        { "... also in the place of Factory", choose (0, "U/Sub/Deeper"), Outcome::covered, "F,U,L,X" },
        { "a listed folder is refused in place of another", choose (0, "X"), Outcome::covered, "F,U,L,X" },
        { "a listed folder added again is ignored silently",
          [] (auto& l) { return List::addDirectory (l, base.getChildFile ("X")); }, Outcome::alreadyListed, "F,U,L,X" },
        { "a name that only begins like a listed folder is no sub-folder", choose (3, "Ux"), Outcome::added, "F,U,L,X,Ux" },
        { "removing User leaves its row empty",
          [] (auto& l) { return List::removeDirectory (l, 1) ? Outcome::added : Outcome::covered; }, Outcome::added, "F,,L,X" },
        { "removing an extra row removes it",
          [] (auto& l) { return List::removeDirectory (l, 3) ? Outcome::added : Outcome::covered; }, Outcome::added, "F,U,L" },
        { "removing with no row selected changes nothing",
          [] (auto& l) { return List::removeDirectory (l, -1) ? Outcome::added : Outcome::covered; }, Outcome::covered, "F,U,L,X" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from a fresh four-row list, so no edit leaks into the next case.
        auto list = folders ("F,U,L,X");
        EXPECT_EQ (c.edit (list), c.outcome);
        EXPECT_EQ (names (list), c.after);
    }

    // Emptied and replaced rows come back from the defaults; the others stay.
    auto list = folders ("NewF,,L,X");
    // Only rows 0 and 1 are restored. Row 0 goes from "NewF" back to F, and the emptied row 1 goes
    // back to U. L and X stay as they are.
    List::resetDirectories (list, defaults);
    EXPECT_EQ (names (list), "F,U,L,X");
    // With a single default, row 1 has nothing to take and is emptied, while row 2 is untouched.
    List::resetDirectories (list, folders ("F"));
    EXPECT_EQ (names (list), "F,,L,X");
    juce::Array<juce::File> none;
    // An empty list grows to just the two default rows.
    List::resetDirectories (none, defaults);
    EXPECT_EQ (names (none), "F,U");
}

TEST (DirectoryList, RowTextsAndCoverage)
{
    const auto list = folders ("F,,L,X,Y");
    const auto rows = List::productRowNames();
    const auto path = [] (const char* name) { return base.getChildFile (name).getFullPathName(); };
    // The format is the label, then "|  " and the full path. With the edit flag set, "   [EDIT]"
    // follows, so an empty row 1 shows five spaces before the tag.
    EXPECT_EQ (List::rowText (list, 0, rows, false), "Factory Directory|  " + path ("F"));
    EXPECT_EQ (List::rowText (list, 1, rows, true), "User Directory|     [EDIT]");
    EXPECT_EQ (List::rowText (list, 2, rows, false), "Library Directory|  " + path ("L"));
    // Extra labels are numbered from the row index, whatever the number of product names: row 3 is
    // "Extra Directory 2" and row 4 is "Extra Directory 3".
    EXPECT_EQ (List::rowText (list, 3, rows, false), "Extra Directory 2|  " + path ("X"));
    EXPECT_EQ (List::rowText (list, 4, { "Factory Directory", "User Directory" }, true), "Extra Directory 3|  " + path ("Y") + "   [EDIT]");

    // A listed folder and anything below it are covered. The parent of a listed folder is not.
    EXPECT_TRUE (List::isDirectoryCovered (base.getChildFile ("X"), list));
    EXPECT_TRUE (List::isDirectoryCovered (base.getChildFile ("L/a/b"), list));
    EXPECT_FALSE (List::isDirectoryCovered (base, list));
    EXPECT_FALSE (List::isDirectoryCovered (base.getChildFile ("Elsewhere"), list)); // the empty row covers nothing
}
