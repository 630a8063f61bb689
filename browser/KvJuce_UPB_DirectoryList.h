#pragma once

#include <juce_core/juce_core.h>

/** The edits the directories panel makes to the patch manager's folder list,
    in place: row 0 is the factory folder and row 1 the User folder, which
    keep their roles (removing one leaves it empty); every later row is
    another folder to scan (the instrument's row 2 is its library folder).

    Message thread, like the list itself. */
class KvJuce_UPB_DirectoryList
{
public:
    enum class Outcome
    {
        added,          // the list changed
        alreadyListed,  // addDirectory with a folder the list holds: nothing to say
        covered         // refused: listed already, or inside a listed folder
    };

    /** Appends the folder unless it is listed or inside a listed folder. */
    static Outcome addDirectory (juce::Array<juce::File>& list, const juce::File& folder);

    /** Puts the folder in the place of the selected row (appends it with no
        row selected), unless it is listed or inside a listed folder. */
    static Outcome insertDirectory (juce::Array<juce::File>& list, int selectedRow, const juce::File& folder);

    /** A folder from the add button's chooser: a selected extra row gets a new
        row after the list; the Factory or User row (or none) is replaced. */
    static Outcome addChosenDirectory (juce::Array<juce::File>& list, int selectedRow, const juce::File& folder);

    /** Removes an extra row; the Factory and User rows are emptied instead.
        False when no row of the list is given. */
    static bool removeDirectory (juce::Array<juce::File>& list, int row);

    /** The Factory and User rows from the defaults (empty where the defaults
        have none); the other rows stay. */
    static void resetDirectories (juce::Array<juce::File>& list, const juce::Array<juce::File>& defaults);

    /** True when the folder is an entry of the list (same full path) or lies
        inside one. */
    static bool isDirectoryCovered (const juce::File& folder, const juce::Array<juce::File>& list);

    /** A row's name: its entry of rowNames, else "Extra Directory " + (row - 1). */
    static juce::String rowName (int row, const juce::StringArray& rowNames);

    /** What a row shows: its name, "|  " and the folder's path, and
        "   [EDIT]" when it is selected. */
    static juce::String rowText (const juce::Array<juce::File>& list, int row, const juce::StringArray& rowNames, bool selected);

    /** The product's first three rows. */
    static juce::StringArray productRowNames() { return { "Factory Directory", "User Directory", "Library Directory" }; }

    static constexpr const char* coveredTitle = "WARNING";
    static constexpr const char* coveredMessage =
        "This directory already exists in the list or as a subfolder in a existing directory\n"
        "Cannot add it to the Directory list again.";
    static constexpr const char* resetTitle = "WARNING";
    static constexpr const char* resetMessage =
        "This will reset the Factory and User Directory back to their default locations.\nDo you want to continue?";

    /** Rows 0 and 1: Factory and User. */
    static constexpr int firstExtraRow = 2;
};
