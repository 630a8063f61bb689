/*
 * Keeps a tag picker's rows as children of one ValueTree and its selection as sorted row indices.
 * populate saves the chosen names and rebuilds the rows, sortRows reorders them while carrying the
 * selection along, and restoreSelection picks the names again. List events pass through click or
 * selectionChanged, which apply the NO TAG and ten-tag rules and then mirror the selection into
 * each row's selected flag.
 */
#include "browser/KvJuce_UPB_TagPickerModel.h"
#include "browser/BrowserKeys.h"
#include "browser/BrowserRowOrder.h"

namespace
{
/** Rows the tag order list names come first, in its order; then by name. */
struct ByTagOrder
{
    // Rows with colOrder come before rows without it. Two ordered rows compare by that index, and
    // anything else falls back to names. For example, tag order {"B", "A"} gives B, A, then C.
    static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        const bool ordered = a.hasProperty (BrowserKeys::colOrder), otherOrdered = b.hasProperty (BrowserKeys::colOrder);

        if (ordered != otherOrdered)
            return ordered ? -1 : 1;

        if (ordered && (int) a[BrowserKeys::colOrder] != (int) b[BrowserKeys::colOrder])
            return (int) a[BrowserKeys::colOrder] < (int) b[BrowserKeys::colOrder] ? -1 : 1;

        return BrowserRowOrder::compareNames (a, b);
    }
};

// Keeps the selection ascending and free of duplicates after each addition.
void addSorted (juce::Array<int>& selection, int row)
{
    selection.addIfNotAlreadyThere (row);
    selection.sort();
}
} // namespace

KvJuce_UPB_TagPickerModel::KvJuce_UPB_TagPickerModel (const juce::String& name)
    : rows (juce::Identifier (name))
{
}

juce::StringArray KvJuce_UPB_TagPickerModel::collectTags (const juce::ValueTree& library, const juce::String& key, bool numbered)
{
    juce::StringArray tags;

    const auto take = [&tags] (const juce::var& value)
    {
        const auto text = value.toString();

        if (text.isNotEmpty() && text != "Init")
            tags.addIfNotAlreadyThere (text);
    };

    for (const auto& entry : library)
    {
        if (! numbered)
        {
            take (entry[juce::Identifier (key)]);
            continue;
        }

        for (int j = 0; j < 10; ++j)
            take (entry[juce::Identifier (key + juce::String (j))]);
    }

    return tags;
}

void KvJuce_UPB_TagPickerModel::populate (const juce::ValueTree& library, const juce::String& key, bool numbered,
                                          const juce::StringArray& tagOrder)
{
    // The names must be read before the rows are cleared, because getSelectedTexts resolves them
    // by row index.
    selectedNames = getSelectedTexts();
    selection.clear();
    rows.removeAllChildren (nullptr);
    // NO TAG is added first, and sortRows puts it back at row 0 after sorting.
    rows.appendChild (juce::ValueTree (noTag), nullptr);

    // A tag named as the first row has its row already.
    for (const auto& tag : collectTags (library, key, numbered))
        if (tag != noTag)
            rows.appendChild (juce::ValueTree (tag), nullptr);

    sortRows (tagOrder);
}

void KvJuce_UPB_TagPickerModel::sortRows (const juce::StringArray& tagOrder)
{
    // The selection follows its rows to their new places.
    juce::Array<juce::ValueTree> chosen;
    // Row trees are kept rather than indices, because sorting moves children; their new indices
    // are looked up afterwards.
    for (auto row : selection)
        chosen.add (rows.getChild (row));

    // A rows tree of type Edit_Col_VT sorts by name alone and ignores tagOrder.
    if (rows.hasType ("Edit_Col_VT"))
    {
        BrowserRowOrder::NameAscending order;
        rows.sort (order, nullptr, false);
    }
    else
    {
        for (auto row : rows)
            if (const auto index = tagOrder.indexOf (row.getType().toString()); index >= 0)
                row.setProperty (BrowserKeys::colOrder, index, nullptr);

        ByTagOrder order;
        rows.sort (order, nullptr, false);
    }

    // Sorting may move NO TAG away from index 0, and every other method treats row 0 as NO TAG, so
    // it is moved back.
    const auto noTagRow = rows.getChildWithName (noTag);

    if (noTagRow.isValid())
        rows.moveChild (rows.indexOf (noTagRow), 0, nullptr);

    selection.clearQuick();
    for (const auto& row : chosen)
        addSorted (selection, rows.indexOf (row));
}

void KvJuce_UPB_TagPickerModel::restoreSelection()
{
    // selectQuietly writes no flags. In a single-choice picker each later name replaces the
    // earlier one.
    for (const auto& name : selectedNames)
        if (name.isNotEmpty())
            if (const auto row = indexOf (name); row >= 0)
                selectQuietly (row);

    // Only when nothing could be restored does "NO TAG" take over, and with it
    // its flag: set first, it would have emptied the tags the panel holds.
    ensureSelection();
}

//==============================================================================
juce::Array<int> KvJuce_UPB_TagPickerModel::selectionChanged (juce::Array<int> selected, int lastRow, bool suppressed)
{
    selected.sort();

    // NO TAG drops out when a tag row was touched, so picking a tag while NO TAG is selected
    // leaves just the tag.
    if (selected.contains (0) && lastRow > 0)
        selected.removeFirstMatchingValue (0);

    selection = selected;

    if (suppressed)
        return selection;

    if (lastRow == 0)
    {
        selectNoTag();
        return selection;
    }

    // Past ten, the touched row is dropped if it is still selected, otherwise the highest index
    // is. For example, ten tags plus an eleventh click removes that eleventh.
    while (limitToTen && selection.size() > maxSelected)
        selection.removeFirstMatchingValue (selection.contains (lastRow) ? lastRow : selection.getLast());

    writeFlags();
    selectedNames = getSelectedTexts();
    return selection;
}

void KvJuce_UPB_TagPickerModel::clicked (bool ctrlHeld)
{
    if (ctrlHeld && selection.isEmpty())
        selectNoTag();
}

void KvJuce_UPB_TagPickerModel::click (int row, bool ctrlHeld)
{
    if (row < 0 || row >= getNumRows())
        return;

    auto selected = selection;
    int lastRow = row;

    if (! limitToTen)
    {
        selected = { row };
    }
    else if (selected.contains (row))
    {
        selected.removeFirstMatchingValue (row);
        // Deselecting reports the lowest remaining row as the touched one, or -1 when none remain.
        // With -1 the NO TAG reset is skipped and every flag is cleared; clicked or
        // ensureSelection refills the selection later.
        lastRow = selected.isEmpty() ? -1 : selected.getFirst();
    }
    else
    {
        addSorted (selected, row);
    }

    selectionChanged (selected, lastRow);
    clicked (ctrlHeld);
}

void KvJuce_UPB_TagPickerModel::selectNoTag()
{
    // This sets the flags itself without going through writeFlags. Rows 1 and up are cleared, and
    // row 0 is set when it exists.
    selection = { 0 };

    for (int i = 1; i < rows.getNumChildren(); ++i)
        rows.getChild (i).setProperty (BrowserKeys::selected, false, nullptr);

    if (rows.getNumChildren() > 0)
        rows.getChild (0).setProperty (BrowserKeys::selected, true, nullptr);
}

void KvJuce_UPB_TagPickerModel::selectAndMark (int row, bool deselectOthers)
{
    if (row < 0 || row >= getNumRows())
        return;

    // For example, with {2,5} selected in a multi-choice picker, row 7 gives {2,5,7}; with
    // deselectOthers set it gives {7}.
    auto selected = deselectOthers || ! limitToTen ? juce::Array<int>() : selection;
    addSorted (selected, row);
    selectionChanged (selected, row);

    // The flag is set only if the rules kept the row, since the ten-tag limit may have dropped it.
    if (selection.contains (row))
        rows.getChild (row).setProperty (BrowserKeys::selected, true, nullptr);
}

void KvJuce_UPB_TagPickerModel::unselectAll()
{
    selection.clear();

    for (auto row : rows)
        row.setProperty (BrowserKeys::selected, false, nullptr);
}

void KvJuce_UPB_TagPickerModel::selectQuietly (int row)
{
    if (row < 0 || row >= getNumRows())
        return;

    // Suppressed mode keeps the limit and the flags out of it and leaves selectedNames untouched.
    auto selected = limitToTen ? selection : juce::Array<int>();
    addSorted (selected, row);
    selectionChanged (selected, row, true);
}

void KvJuce_UPB_TagPickerModel::ensureSelection()
{
    if (selection.isEmpty())
        selectNoTag();
}

//==============================================================================
int KvJuce_UPB_TagPickerModel::indexOf (const juce::String& text) const
{
    for (int i = 0; i < rows.getNumChildren(); ++i)
        if (rows.getChild (i).getType().toString() == text)
            return i;

    return -1;
}

juce::String KvJuce_UPB_TagPickerModel::getRowText (int row) const
{
    // Any index of 0 or below reads as NO TAG.
    return row <= 0 ? juce::String (noTag) : rows.getChild (row).getType().toString();
}

juce::StringArray KvJuce_UPB_TagPickerModel::getSelectedTexts() const
{
    juce::StringArray texts;

    for (auto row : selection)
        texts.add (getRowText (row));

    return texts;
}

void KvJuce_UPB_TagPickerModel::writeFlags()
{
    for (int i = 0; i < rows.getNumChildren(); ++i)
        if (! selection.contains (i))
            rows.getChild (i).setProperty (BrowserKeys::selected, false, nullptr);

    for (auto row : selection)
        rows.getChild (row).setProperty (BrowserKeys::selected, true, nullptr);
}
