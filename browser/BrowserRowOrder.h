#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The orders of the browser's columns, on rows whose type is their text:
    names compare case-insensitively with runs of digits by value; a tag
    column's "ALL" row always comes first. Comparators for ValueTree::sort
    (which is not stable). */
namespace BrowserRowOrder
{
int compareNames (const juce::ValueTree& a, const juce::ValueTree& b);

/** "ALL" first, then by name. */
struct NameAscending  { static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b); };
/** "ALL" first, then by name, Z to A. */
struct NameDescending { static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b); };
/** Rows whose "favourite" reads true first, each group by name. */
struct Favourites     { static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b); };

/** The patch column's sort types: 1 and 4 by name, 2 by name Z to A,
    3 favourites first; any other keeps the rows' order. */
void sortPatchRows (juce::ValueTree& rows, int sortType);
} // namespace BrowserRowOrder
