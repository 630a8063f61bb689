/*
 * Sorts a column's rows by the text of their type. The two name orders put an "ALL" row before
 * every other row, the favourites order groups rows by their favourite flag, and sortPatchRows
 * picks one of the three by number.
 */
#include "browser/BrowserRowOrder.h"

#include "browser/BrowserKeys.h"

namespace BrowserRowOrder
{
namespace
{
bool isAllRow (const juce::ValueTree& row)
{
    return row.getType().toString() == "ALL";
}
} // namespace

int compareNames (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Both sides are lowercased and compared naturally, so "Bass" and "bass" tie and "Pad 2" sorts
    // before "Pad 10".
    return a.getType().toString().toLowerCase().compareNatural (b.getType().toString().toLowerCase());
}

int NameAscending::compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (isAllRow (a) != isAllRow (b))
        return isAllRow (a) ? -1 : 1;

    return compareNames (a, b);
}

int NameDescending::compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (isAllRow (a) != isAllRow (b))
        return isAllRow (a) ? -1 : 1;

    // The arguments are swapped after the "ALL" check, so "ALL" stays on top in Z to A as well.
    return compareNames (b, a);
}

int Favourites::compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
{
    const bool first = a[BrowserKeys::favourite], second = b[BrowserKeys::favourite];

    if (first != second)
        return first ? -1 : 1;

    return compareNames (a, b);
}

void sortPatchRows (juce::ValueTree& rows, int sortType)
{
    if (sortType == 1 || sortType == 4)
    {
        NameAscending order;
        rows.sort (order, nullptr, false);
    }
    else if (sortType == 2)
    {
        NameDescending order;
        rows.sort (order, nullptr, false);
    }
    else if (sortType == 3)
    {
        Favourites order;
        rows.sort (order, nullptr, false);
    }
}
} // namespace BrowserRowOrder
