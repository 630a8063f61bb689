#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The rows and selection rules of a save-panel tag picker, without the list.

    Row 0 is "NO TAG"; every other row is a tag the library uses (its type is
    the tag). The selection is a sorted list of row indices; the rows'
    "selected" flags, which the save panel listens to, are written as the
    rules say. "NO TAG" is never selected together with a tag; a picker with
    several choices holds at most ten; an empty selection becomes "NO TAG" at
    the next update (at once when Ctrl emptied it). The chosen names survive a
    rebuild of the rows. Message thread. */
class KvJuce_UPB_TagPickerModel
{
public:
    explicit KvJuce_UPB_TagPickerModel (const juce::String& name);

    /** The values of key over the library's entries, in library order: each
        once, neither empty nor "Init". Numbered keys read key + 0 .. key + 9,
        all ten, so a gap does not hide the values after it. */
    static juce::StringArray collectTags (const juce::ValueTree& library, const juce::String& key, bool numbered);

    /** Remembers the chosen names, then rebuilds the rows from the library and
        sorts them. The selection is empty until restoreSelection. */
    void populate (const juce::ValueTree& library, const juce::String& key, bool numbered, const juce::StringArray& tagOrder);

    /** Collection pickers by name; the others by the tag order list first,
        then by name. "NO TAG" stays row 0. */
    void sortRows (const juce::StringArray& tagOrder);

    /** Selects the remembered names that still have rows, without writing the
        flags; "NO TAG" (flag written) when none is left. */
    void restoreSelection();

    //==============================================================================
    /** The rules after the list changed the selection to selected, lastRow
        being the row it touched: the selection to show. With suppressed set
        only "NO TAG" leaves; nothing is written. */
    juce::Array<int> selectionChanged (juce::Array<int> selected, int lastRow, bool suppressed = false);

    /** After a click: Ctrl that emptied the selection brings "NO TAG" back. */
    void clicked (bool ctrlHeld);

    /** What a click on row does to the list's selection, then the rules
        (single choice: the row alone; several: the row toggled). */
    void click (int row, bool ctrlHeld);

    /** "NO TAG" alone, its flag set. */
    void selectNoTag();

    /** Adds the row to the selection (replacing it for a single choice) and
        sets its flag. */
    void selectAndMark (int row, bool deselectOthers);

    /** Nothing selected, every flag false. */
    void unselectAll();

    /** Adds the row to the selection (a single choice replaces it) without
        writing flags: a selection the state already holds. */
    void selectQuietly (int row);

    /** The update that never leaves a picker without a selection. */
    void ensureSelection();

    //==============================================================================
    int indexOf (const juce::String& text) const;
    juce::String getRowText (int row) const;
    int getNumRows() const { return rows.getNumChildren(); }
    const juce::Array<int>& getSelection() const noexcept { return selection; }
    juce::StringArray getSelectedTexts() const;
    bool allowsSeveral() const noexcept { return limitToTen; }

    juce::ValueTree rows;
    /** Several choices, at most ten; else one. */
    bool limitToTen = false;
    /** The chosen names, kept across a rebuild. */
    juce::StringArray selectedNames { juce::String() };

    static constexpr const char* noTag = "NO TAG";
    static constexpr int maxSelected = 10;

private:
    void writeFlags();

    juce::Array<int> selection;
};
