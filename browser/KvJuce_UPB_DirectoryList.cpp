/*
 * Edits a folder list in place, where rows 0 and 1 are fixed slots that are emptied instead of
 * removed, and later rows come and go. Every add first asks isDirectoryCovered, which refuses a
 * folder equal to or inside any listed one. addChosenDirectory picks appending or replacing by the
 * selected row. rowName and rowText build each row's display text.
 */
#include "browser/KvJuce_UPB_DirectoryList.h"

KvJuce_UPB_DirectoryList::Outcome KvJuce_UPB_DirectoryList::addDirectory (juce::Array<juce::File>& list, const juce::File& folder)
{
    // An exact match is told apart from covered, though isDirectoryCovered would also refuse it.
    if (list.contains (folder))
        return Outcome::alreadyListed;

    if (isDirectoryCovered (folder, list))
        return Outcome::covered;

    list.add (folder);
    return Outcome::added;
}

KvJuce_UPB_DirectoryList::Outcome KvJuce_UPB_DirectoryList::insertDirectory (juce::Array<juce::File>& list, int selectedRow,
                                                                           const juce::File& folder)
{
    // With no separate exact-match check, a folder already listed comes back as covered; so does
    // one inside the very row it would replace.
    if (isDirectoryCovered (folder, list))
        return Outcome::covered;

    // A row out of range, such as -1 for no selection, appends instead.
    if (juce::isPositiveAndBelow (selectedRow, list.size()))
        list.set (selectedRow, folder);
    else
        list.add (folder);

    return Outcome::added;
}

KvJuce_UPB_DirectoryList::Outcome KvJuce_UPB_DirectoryList::addChosenDirectory (juce::Array<juce::File>& list, int selectedRow,
                                                                              const juce::File& folder)
{
    // Selected row 3 appends after the list; row 0, 1 or -1 goes through insertDirectory and
    // replaces or appends.
    return selectedRow >= firstExtraRow ? addDirectory (list, folder) : insertDirectory (list, selectedRow, folder);
}

bool KvJuce_UPB_DirectoryList::removeDirectory (juce::Array<juce::File>& list, int row)
{
    if (! juce::isPositiveAndBelow (row, list.size()))
        return false;

    // Emptying rows 0 and 1 keeps every later row at its index.
    if (row >= firstExtraRow)
        list.remove (row);
    else
        list.set (row, juce::File());

    return true;
}

void KvJuce_UPB_DirectoryList::resetDirectories (juce::Array<juce::File>& list, const juce::Array<juce::File>& defaults)
{
    // A short list is padded to two rows first, so the sets below have rows to write.
    while (list.size() < firstExtraRow)
        list.add (juce::File());

    // Defaults past row 1 are ignored.
    for (int row = 0; row < firstExtraRow; ++row)
        list.set (row, row < defaults.size() ? defaults[row] : juce::File());
}

bool KvJuce_UPB_DirectoryList::isDirectoryCovered (const juce::File& folder, const juce::Array<juce::File>& list)
{
    for (const auto& entry : list)
        if (folder.getFullPathName() == entry.getFullPathName() || folder.isAChildOf (entry))
            return true;

    return false;
}

juce::String KvJuce_UPB_DirectoryList::rowName (int row, const juce::StringArray& rowNames)
{
    // Row 3 with three names given gives "Extra Directory 2".
    return juce::isPositiveAndBelow (row, rowNames.size()) ? rowNames[row] : "Extra Directory " + juce::String (row - 1);
}

juce::String KvJuce_UPB_DirectoryList::rowText (const juce::Array<juce::File>& list, int row, const juce::StringArray& rowNames,
                                              bool selected)
{
    // A row out of range reads an empty File, so its path shows empty.
    return rowName (row, rowNames) + "|  " + list[row].getFullPathName() + (selected ? "   [EDIT]" : "");
}
