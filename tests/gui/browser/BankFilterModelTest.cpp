/*
 * Tests the filter model on its own, over a small in-memory library. The three columns are
 * collection, category and the ";"-separated timbres tags, and each selection narrows the banks
 * and the values of the columns to its right. A search narrows the filtered banks further. The
 * table test builds a fresh model for each row and selects from the left. The second test follows
 * one model through a reset of the right-hand columns and a library swap.
 */
#include "browser/gui/Lyrn2_BankFilterModel.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree filterBank (const juce::String& name, const juce::String& collection,
                            const juce::String& category = {}, const juce::String& timbres = {})
{
    // cpt is set to the collection name and the path to the name followed by "/", so the banks
    // differ only where the tests need them to.
    return juce::ValueTree ("bank", { { "display-name", name }, { "path", name + "/" }, { "cpt", collection },
                                      { "collection", collection }, { "category", category }, { "timbres", timbres } });
}

/** Two look-alike collection pairs, a value that holds another as a word,
    ";"-lists with quote marks, and names that sort by number. */
juce::ValueTree filterLibrary()
{
    return juce::ValueTree ("BankManager", {}, {
        filterBank ("Soft Pads", "Library", "Pads", "Warm;Dark"),
        filterBank ("Tape 10", "Library2", "Keys", "Bright;;"), // no empty value
        filterBank ("PAD Strings", "Lyrn_Expansion", "Strings", "'Warm';Airy"),
        filterBank ("Tape 2", "Lyrn_Expansion2", "Keys", "Dark"),
        filterBank ("Choir", "Library; Dusk", "Voices", "Airy"),
        filterBank ("Old Organ", "Dusk Library", "Keys", "Warm"),
        filterBank ("Bass", "Dusk", "Bass") });
}

juce::String names (const juce::ValueTree& banks)
{
    juce::StringArray list;
    for (const auto& bank : banks)
        list.add (bank["display-name"].toString());
    return list.joinIntoString ("|");
}
} // namespace

// Each row selects from the left and searches; "ALL" stands for no filter.
TEST (BankFilterModel, SelectionsAndSearchGiveTheBanksAndTheColumnsToTheRight)
{
    struct Row
    {
        const char* what;
        juce::StringArray collection, category, timbres;
        const char* search;
        const char* banks;
        const char* categories;
        const char* tags;
    };

    // Banks sort by name with numbers in value order, so Tape 2 comes before Tape 10. Column
    // values keep their first appearance in library order. "'Warm'" counts as Warm, and "Bright;;"
    // adds no empty tag. The category column depends only on the collection, never on its own
    // selection.
    const Row rows[] = {
        { "everything, in display order", { "ALL" }, { "ALL" }, { "ALL" }, "",
          "Bass|Choir|Old Organ|PAD Strings|Soft Pads|Tape 2|Tape 10",
          "Pads|Keys|Strings|Voices|Bass", "Warm|Dark|Bright|Airy" },
        { "Library is not Library2, nor a word in Dusk Library", { "Library" }, { "ALL" }, { "ALL" }, "",
          "Choir|Soft Pads", "Pads|Voices", "Warm|Dark|Airy" },
        { "Lyrn_Expansion is not Lyrn_Expansion2", { "Lyrn_Expansion" }, { "ALL" }, { "ALL" }, "",
          "PAD Strings", "Strings", "Warm|Airy" },
        { "a ;-list part matches; two values list a bank once", { "Dusk", "Library" }, { "ALL" }, { "ALL" }, "",
          "Bass|Choir|Soft Pads", "Pads|Voices|Bass", "Warm|Dark|Airy" },
        { "a quoted part matches its plain value", { "ALL" }, { "ALL" }, { "Warm" }, "",
          "Old Organ|PAD Strings|Soft Pads", "Pads|Keys|Strings|Voices|Bass", "Warm|Dark|Bright|Airy" },
        { "three columns narrow in turn", { "ALL" }, { "Keys" }, { "Dark" }, "",
          "Tape 2", "Pads|Keys|Strings|Voices|Bass", "Bright|Dark|Warm" },
        { "a search before any selection covers the library", { "ALL" }, { "ALL" }, { "ALL" }, "  pad ",
          "PAD Strings|Soft Pads", "Pads|Keys|Strings|Voices|Bass", "Warm|Dark|Bright|Airy" },
        { "a search narrows the filtered banks", { "Library" }, { "ALL" }, { "ALL" }, "pad",
          "Soft Pads", "Pads|Voices", "Warm|Dark|Airy" },
        { "a search that finds nothing", { "ALL" }, { "ALL" }, { "ALL" }, "zither",
          "", "Pads|Keys|Strings|Voices|Bass", "Warm|Dark|Bright|Airy" },
    };

    // Selections are made left to right because a selection resets the columns to its right; a
    // later select (0, …) would clear the category and tag choices.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Lyrn2_BankFilterModel model (filterLibrary());
        model.select (0, row.collection);
        model.select (1, row.category);
        model.select (2, row.timbres);

        // "  pad " is trimmed and matched without regard to case anywhere in the display name, so
        // it finds PAD Strings and Soft Pads.
        EXPECT_EQ (names (model.getBanks (row.search)), row.banks);
        EXPECT_EQ (model.getColumnValues (1).joinIntoString ("|"), row.categories);
        EXPECT_EQ (model.getColumnValues (2).joinIntoString ("|"), row.tags);
    }
}

TEST (BankFilterModel, ASelectionPutsTheColumnsToItsRightBackToAllAndANewLibraryClearsEverything)
{
    Lyrn2_BankFilterModel model (filterLibrary());
    // With the collection still ALL, Keys and Dark leave only Tape 2.
    model.select (1, { "Keys" });
    model.select (2, { "Dark" });
    ASSERT_EQ (names (model.getBanks()), "Tape 2");

    // A collection refills the columns to its right and resets their choice.
    model.select (0, { "Library" });
    EXPECT_EQ (model.getSelection (1), juce::StringArray ("ALL"));
    EXPECT_EQ (model.getSelection (2), juce::StringArray ("ALL"));
    EXPECT_EQ (model.getColumnValues (1).joinIntoString ("|"), "Pads|Voices");
    EXPECT_EQ (names (model.getBanks()), "Choir|Soft Pads");

    // The category column narrows the tag column's values.
    model.select (1, { "Voices" });
    EXPECT_EQ (model.getColumnValues (2).joinIntoString ("|"), "Airy");
    EXPECT_EQ (model.getSelection (0), juce::StringArray ("Library"));

    // A new library resets every column to ALL. Searching "new" shows that matching ignores case.
    model.setLibrary (juce::ValueTree ("BankManager", {}, { filterBank ("New", "Other") }));
    EXPECT_EQ (model.getSelection (0), juce::StringArray ("ALL"));
    EXPECT_EQ (names (model.getBanks()), "New");
    EXPECT_EQ (names (model.getBanks ("new")), "New");
}
