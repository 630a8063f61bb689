#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <unordered_set>

/** The patch library view's filters, without its components: the four tag
    columns (Collection, Category, Types, Timbres) narrow the metadata library
    ("MD_LIB") from left to right, and the patch column lists what is left,
    narrowed further by the search.

    Each tag column is a rows tree ("Col_VT", "Cat_VT", "Type_VT",
    "Timbre_VT") with one child per tag (its type is the tag, row 0 "ALL"
    stands for no filter) and a "selected" flag per row. A change of a flag
    runs the cascade: the column's tag is applied to the set its left
    neighbour let through, and every column to its right is given the tags of
    the new set, which selects its "ALL" and so runs that column's cascade in
    turn, until the patch column is rebuilt. The working sets hold the
    library's entries themselves, in the order the filters added them; an
    entry that carries a selected type twice is held twice (the patch column
    shows each name once).

    Types and Timbres filter in OR mode (an entry with any selected tag) or
    AND mode (an entry with every selected tag); the modes are kept in
    "UPB_Props" "AndOrStates", the sort in "PatchSortState" and the search
    field's text in the browser's "GUIProperties" "searchBarText".

    By itself the filter keeps the rows trees as a list would. The library
    view derives from it and lets its lists do the row work: it overrides
    setColumnItems, selectColumnRows, getSelectedColumnRows and
    patchRowsRebuilt, and hands its lists' rows trees over with
    setColumnRows / setPatchRows. Message thread. */
class KvJuce_UPB_LibraryFilter : private juce::ValueTree::Listener
{
public:
    enum Column
    {
        collectionColumn,
        categoryColumn,
        typesColumn,
        timbresColumn,
        numTagColumns
    };

    using Entries = juce::Array<juce::ValueTree>;

    /** The library tree, "UPB_Props" and "GUIProperties" (both shared with
        the browser; either may be null). Reads the AND/OR modes and the sort
        type; the columns stay empty until rebuildColumns(). */
    KvJuce_UPB_LibraryFilter (juce::ValueTree library,
                              std::shared_ptr<juce::ValueTree> browserState,
                              std::shared_ptr<juce::ValueTree> guiProperties);
    ~KvJuce_UPB_LibraryFilter() override;

    //==============================================================================
    /** Empties every column and fills the Collection column ("ALL" and every
        collection of the library) and the lists of available tags. */
    void rebuildColumns();

    /** Makes exactly these rows the column's selection, marking them as a
        list does: row 0 ("ALL") alone, or the other rows, whose marks then
        run the cascade. The headless stand-in for a click. */
    virtual void selectColumnRows (Column column, const juce::Array<int>& rows);

    /** The rows selected in the column, ascending. */
    virtual juce::Array<int> getSelectedColumnRows (Column column) const;

    /** Switches a tag column (Types or Timbres) between AND (true) and OR,
        stores the mode and runs the column's selection again under it. */
    void setAndMode (Column column, bool andMode);
    bool isAndMode (Column column) const noexcept;

    /** The search field's text: "~word" searches the whole library for
        "word", ignoring the tag columns; anything else searches what the tag
        columns let through. Stores the text without the "~". */
    void setSearchFieldText (const juce::String& text);
    const juce::String& getSearchText() const noexcept { return searchText; }

    /** Rebuilds the patch column: from what the tag columns let through, or
        from the whole library, narrowed by the search; then sorts it. */
    void populatePatchList (bool fromTagFilter);

    /** Rebuilds the patch column from the source it was last built from (a
        "~" search keeps the whole library), so the sort sees changed flags. */
    void rebuildPatchList() { populatePatchList (lastBuiltFromTagFilter); }

    /** Sets and stores the patch column's sort type (1 A - Z, 2 Z - A,
        3 favourites first, 4 as 1 with no menu item ticked) and sorts. */
    void setSortType (int sortType);
    int getSortType() const noexcept { return sortType; }

    //==============================================================================
    juce::ValueTree getColumnRows (Column column) const { return columns[column]; }
    /** Adopts a list's rows tree for a column (its rows are replaced at the next rebuild). */
    void setColumnRows (Column column, juce::ValueTree rows);

    /** The patch column: one child per shown name, with "path" and "favourite". */
    juce::ValueTree getPatchRows() const { return patchRows; }
    void setPatchRows (juce::ValueTree rows) { patchRows = std::move (rows); }
    juce::StringArray getPatchNames() const;

    const Entries& getFiltered (Column column) const { return filtered[column]; }
    /** The tags met in the last filtered set, in first-seen order. */
    const juce::StringArray& getAvailableCategories() const noexcept { return availableCategories.tags; }
    const juce::StringArray& getAvailableTypes() const noexcept      { return availableTypes.tags; }
    const juce::StringArray& getAvailableTimbres() const noexcept    { return availableTimbres.tags; }

    //==============================================================================
    /** The filters. "ALL" selected: the destination becomes the source; "ALL"
        not selected: it is emptied. Another tag selected: the source's
        entries with that tag are appended (for a numbered property, such as
        "types", once per index that holds it); not selected: entries with
        that tag are removed (numbered: indexes 0 to 9). Exact comparisons. */
    static void filterByTag (const Entries& source, Entries& destination, const juce::String& tag,
                             bool selected, const juce::Identifier& property);

    /** AND mode: "ALL" as above; any other tag keeps the source's entries that
        carry every tag selected in the column's rows (none selected: the
        destination is left as it was). */
    static void filterByAllTags (const Entries& source, Entries& destination, const juce::String& tag,
                                 bool selected, const juce::Identifier& property, const juce::ValueTree& columnRows);

    /** Whether a numbered property ("types0", "types1", ... up to the first
        missing index) holds the tag, and how often. */
    static int countTag (const juce::ValueTree& entry, const juce::String& tag, const juce::Identifier& property);

    static Entries entriesOf (const juce::ValueTree& library);

protected:
    /** Replaces the column's rows with "ALL" and the tags (but "Init"),
        sorted by name, and selects "ALL" (which runs its cascade). */
    virtual void setColumnItems (Column column, const juce::Array<juce::Identifier>& tags);
    /** Appends a Collection row met in the library. */
    virtual void addCollectionItem (const juce::String& collection);
    /** The Collection rows were refreshed in place. */
    virtual void collectionRowsRefreshed() {}
    /** The patch column was rebuilt and sorted (the view re-selects the
        current patch and hands the rows on as the browse list). */
    virtual void patchRowsRebuilt() {}

    /** Runs the cascade for a tag of a column (selected or not). */
    void applyTagSelection (Column column, const juce::String& tag, bool selected);

private:
    void valueTreePropertyChanged (juce::ValueTree& row, const juce::Identifier& property) override;
    void applyTagToColumns (Column column, const juce::String& tag, bool selected);
    void endCascade();
    bool reselectRemainingTags (Column column, bool selected);
    void filterTags (Column column, const Entries& source, const juce::String& tag, bool selected);
    void collectEntryTags (const juce::ValueTree& entry);
    juce::Array<juce::Identifier> selectedTags (Column column) const;
    int columnOf (const juce::ValueTree& rows) const;
    void listenTo (Column column, juce::ValueTree rows);

    juce::ValueTree library;
    std::shared_ptr<juce::ValueTree> browserState, guiProperties;
    juce::ValueTree columns[numTagColumns];
    juce::Array<int> selections[numTagColumns];
    Entries filtered[numTagColumns];
    juce::String currentTags[numTagColumns];
    juce::Array<juce::Identifier> currentTypes, currentTimbres;
    bool typesAndMode = false, timbresAndMode = false;
    struct TagSet
    {
        void add (const juce::String& tag);
        void clear();

        juce::StringArray tags;
        struct Hash { size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hash(); } };
        std::unordered_set<juce::String, Hash> seen;
    };

    TagSet availableCategories, availableTypes, availableTimbres;
    juce::ValueTree patchRows { "Patch_VT" };
    juce::String searchText;
    bool searchActive = false;
    bool lastBuiltFromTagFilter = true;
    int sortType = 4;
    int cascadeDepth = 0;
    bool patchListPending = false;

    JUCE_DECLARE_NON_COPYABLE (KvJuce_UPB_LibraryFilter)
};
