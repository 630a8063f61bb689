#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** The bank browser's filter: what each tag column has selected, and the banks
    that pass the columns from left to right.

    Stage 0 is the bank library; stage i + 1 holds copies of the banks of
    stage i that pass column i's selection. A column passes a bank when its
    selection is "ALL" (or empty) or when one of the selected values equals one
    of the parts of the bank's property, split as the bank manager splits them
    for the columns' values, so a column never offers a value that selects
    nothing and a value never selects a bank whose value merely contains it.
    A bank that several selected values pass is kept once.

    The stages are filled when the library is set, so a search typed before
    any column selection searches every bank. Message thread. */
class Lyrn2_BankFilterModel
{
public:
    static constexpr int numColumns = 3;

    Lyrn2_BankFilterModel();
    explicit Lyrn2_BankFilterModel (const juce::ValueTree& library);

    /** The bank properties behind the columns: "collection", "category", "timbres". */
    static juce::Identifier getProperty (int column);
    static int getColumnOf (const juce::Identifier& property);

    /** A new library: every column back to "ALL", every stage the whole library. */
    void setLibrary (const juce::ValueTree& library);

    /** Sets a column's selection and puts the columns to its right back to
        "ALL" (the values they offered may be gone); the stages are rebuilt. */
    void select (int column, const juce::StringArray& values);
    juce::StringArray getSelection (int column) const;

    /** The values a column offers under the selections of the columns to its
        left, in order of first appearance (without "ALL"). */
    juce::StringArray getColumnValues (int column) const;

    /** Copies of the banks that pass every column and whose "display-name"
        holds the search text (trimmed; case ignored), in display order, in a
        tree of type "bank". */
    juce::ValueTree getBanks (const juce::String& searchText = {}) const;

    /** The bank column's order: "display-name" ignoring case, runs of digits
        by value ("Tape 2" before "Tape 10"). */
    struct DisplayOrder
    {
        static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b);
    };
    static void sortByDisplayName (juce::ValueTree& banks);

    /** Stage 0 is the library; stage numColumns the filtered banks. */
    juce::ValueTree getStage (int index) const;

private:
    void rebuildStages (int fromColumn);
    bool passes (const juce::ValueTree& bank, int column) const;

    juce::ValueTree library;
    std::array<juce::StringArray, numColumns> selections;
    std::array<juce::ValueTree, numColumns + 1> stages;
};
