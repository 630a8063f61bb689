/*
 * Filters a metadata library tree through four tag columns (collection, category, types, timbres),
 * left to right, and lists the surviving patch names. Each column is a rows tree with one child
 * per tag, and the filter listens to all four. Changing a row's "selected" flag runs a cascade.
 * The column's tag is applied to the set its left neighbour passed, and each column to the right
 * gets fresh tags. Setting those tags selects that column's row 0, which cascades again. A depth
 * counter makes sure the patch list is rebuilt only once, after the outermost cascade ends.
 */
#include "browser/KvJuce_UPB_LibraryFilter.h"

#include "browser/BrowserKeys.h"
#include "browser/BrowserRowOrder.h"

#include <unordered_set>

namespace
{
// Row 0 of every column has this type, and it means no filter for that column. As a tag, it
// empties or copies the working set instead of matching entries.
const juce::String allTag ("ALL");

// These are the types of the empty rows trees each column starts with, indexed by Column.
const char* const rowsTypes[] = { "Col_VT", "Cat_VT", "Type_VT", "Timbre_VT" };

// Types and timbres are stored as numbered properties ("types0", "types1", ...), while collection
// and category are single properties.
bool isNumbered (const juce::Identifier& property)
{
    return property == BrowserKeys::types || property == BrowserKeys::timbres;
}

// Made once: an identifier made from text is looked up in JUCE's string pool, under a lock.
constexpr int tableSize = 32;

// Builds the keys "<property>0" to "<property>31" for one property.
juce::Array<juce::Identifier> makeKeys (const juce::Identifier& property)
{
    juce::Array<juce::Identifier> keys;

    for (int i = 0; i < tableSize; ++i)
        keys.add (property.toString() + juce::String (i));

    return keys;
}

// Index 0 to 31 of types or timbres comes from the prebuilt tables. Any other index or property
// builds its identifier from text, e.g. index 40 gives "types40".
juce::Identifier numberedKey (const juce::Identifier& property, int index)
{
    static const auto typesKeys = makeKeys (BrowserKeys::types);
    static const auto timbresKeys = makeKeys (BrowserKeys::timbres);

    if (juce::isPositiveAndBelow (index, tableSize))
    {
        if (property == BrowserKeys::types)
            return typesKeys.getReference (index);

        if (property == BrowserKeys::timbres)
            return timbresKeys.getReference (index);
    }

    return property.toString() + juce::String (index);
}

// A numbered property is checked only at indexes 0 to 9, so a tag held only at "types12" is not
// found here. Other properties compare their single value.
bool hasTagInFirstTen (const juce::ValueTree& entry, const juce::String& tag, const juce::Identifier& property)
{
    if (! isNumbered (property))
        return entry[property].toString() == tag;

    for (int i = 0; i < 10; ++i)
        if (entry[numberedKey (property, i)].toString() == tag)
            return true;

    return false;
}


// Empty tag strings are skipped, so no row is made for entries without a category.
juce::Array<juce::Identifier> toIdentifiers (const juce::StringArray& tags)
{
    juce::Array<juce::Identifier> ids;

    for (const auto& tag : tags)
        if (tag.isNotEmpty())
            ids.add (tag);

    return ids;
}
} // namespace

//==============================================================================
KvJuce_UPB_LibraryFilter::KvJuce_UPB_LibraryFilter (juce::ValueTree libraryTree,
                                                    std::shared_ptr<juce::ValueTree> props,
                                                    std::shared_ptr<juce::ValueTree> gui)
    : library (std::move (libraryTree)), browserState (std::move (props)), guiProperties (std::move (gui))
{
    // Each column starts with an empty rows tree of its own type and this filter as its listener.
    // rebuildColumns or setColumnRows fills it later.
    for (int c = 0; c < numTagColumns; ++c)
        listenTo ((Column) c, juce::ValueTree (rowsTypes[c]));

    // With no browser state, both modes stay OR and the sort type stays 4.
    if (browserState != nullptr)
    {
        const auto modes = browserState->getChildWithName ("AndOrStates");
        // Only the exact text "and" turns AND mode on; a missing or other value leaves OR.
        typesAndMode = modes["typeAndFilterState"].toString() == "and";
        timbresAndMode = modes["timbreAndFilterState"].toString() == "and";
        // A missing sort state reads 0, which keeps the order the rows came in.
        sortType = (int) browserState->getChildWithName ("PatchSortState")["id"];
    }
}

// Detaches from every rows tree, since a list may keep its tree after this filter is gone.
KvJuce_UPB_LibraryFilter::~KvJuce_UPB_LibraryFilter()
{
    for (auto& rows : columns)
        rows.removeListener (this);
}

// The old tree is detached before it is replaced, so a tree handed over twice never gets this
// listener twice.
void KvJuce_UPB_LibraryFilter::listenTo (Column column, juce::ValueTree rows)
{
    columns[column].removeListener (this);
    columns[column] = std::move (rows);
    columns[column].addListener (this);
}

void KvJuce_UPB_LibraryFilter::setColumnRows (Column column, juce::ValueTree rows)
{
    listenTo (column, std::move (rows));
}

// Compares tree identity, not content. Rows of any other tree, such as the patch rows, give -1.
int KvJuce_UPB_LibraryFilter::columnOf (const juce::ValueTree& rows) const
{
    for (int c = 0; c < numTagColumns; ++c)
        if (rows == columns[c])
            return c;

    return -1;
}

//==============================================================================
KvJuce_UPB_LibraryFilter::Entries KvJuce_UPB_LibraryFilter::entriesOf (const juce::ValueTree& tree)
{
    Entries entries;
    // Each element is a ValueTree handle to the library's child, so filters move handles and never
    // copy entries.
    entries.ensureStorageAllocated (tree.getNumChildren());

    for (const auto& entry : tree)
        entries.add (entry);

    return entries;
}

// Counts from index 0 up to the first missing key, so a gap ends the scan. With types0 "Pad",
// types1 "Lead", types2 "Pad" it returns 2. If types1 were missing, it would return 1.
int KvJuce_UPB_LibraryFilter::countTag (const juce::ValueTree& entry, const juce::String& tag, const juce::Identifier& property)
{
    int count = 0;

    for (int i = 0;; ++i)
    {
        const auto* value = entry.getPropertyPointer (numberedKey (property, i));

        if (value == nullptr)
            return count;

        if (value->toString() == tag)
            ++count;
    }
}

void KvJuce_UPB_LibraryFilter::filterByTag (const Entries& source, Entries& destination, const juce::String& tag,
                                            bool selected, const juce::Identifier& property)
{
    // "ALL" replaces the destination wholesale: selected copies the source, deselected empties it.
    if (tag == allTag)
    {
        if (selected)
            destination = source;
        else
            destination.clearQuick();

        return;
    }

    // A deselected tag removes entries from the destination itself; the source is not read.
    if (! selected)
    {
        destination.removeIf ([&] (const juce::ValueTree& entry) { return hasTagInFirstTen (entry, tag, property); });
        return;
    }

    // A selected tag appends to the destination without clearing it. An entry with "Pad" at types0
    // and types3 is therefore appended twice.
    for (const auto& entry : source)
    {
        const auto copies = isNumbered (property) ? countTag (entry, tag, property)
                                                  : (entry[property].toString() == tag ? 1 : 0);

        for (int i = 0; i < copies; ++i)
            destination.add (entry);
    }
}

void KvJuce_UPB_LibraryFilter::filterByAllTags (const Entries& source, Entries& destination, const juce::String& tag,
                                                bool selected, const juce::Identifier& property, const juce::ValueTree& columnRows)
{
    // Apart from the "ALL" check, the tag and selected arguments are not used. The wanted tags
    // come from the column's flagged rows.
    if (tag == allTag)
    {
        filterByTag (source, destination, tag, selected, property);
        return;
    }

    juce::StringArray wanted;

    for (const auto& row : columnRows)
        if ((bool) row[BrowserKeys::selected])
            wanted.add (row.getType().toString());

    // With nothing flagged, the destination keeps its previous contents.
    if (wanted.isEmpty())
        return;

    auto working = source;

    // Each wanted tag narrows what the previous tag left, and copies multiply with each pass. An
    // entry holding "Pad" twice and "Warm" once gives two copies after "Pad", then one per copy
    // after "Warm": two in all.
    for (const auto& wantedTag : wanted)
    {
        destination.clearQuick();

        for (const auto& entry : working)
            for (int i = countTag (entry, wantedTag, property); i > 0; --i)
                destination.add (entry);

        working = destination;
    }
}

//==============================================================================
void KvJuce_UPB_LibraryFilter::rebuildColumns()
{
    for (int c = 0; c < numTagColumns; ++c)
    {
        // Removing children changes no "selected" flag, so clearing the columns starts no cascade.
        columns[c].removeAllChildren (nullptr);
        selections[c].clearQuick();
    }

    patchRows.removeAllChildren (nullptr);
    // "ALL" is added before any collection, so it is row 0 of the collection column.
    addCollectionItem (allTag);

    // The available-tag sets are not emptied here, so they only gain new tags from this pass.
    for (const auto& entry : library)
        collectEntryTags (entry);
}

void KvJuce_UPB_LibraryFilter::collectEntryTags (const juce::ValueTree& entry)
{
    const auto collection = entry[BrowserKeys::collection].toString();

    // Collection rows are added in library order as they are first met and are not sorted.
    if (collection.isNotEmpty() && ! columns[collectionColumn].getChildWithName (collection).isValid())
        addCollectionItem (collection);

    // TagSet drops empty and repeated values, so only the first sighting of each tag is kept.
    availableCategories.add (entry[BrowserKeys::category].toString());

    // Like countTag, this stops at the first missing index.
    for (int i = 0; const auto* value = entry.getPropertyPointer (numberedKey (BrowserKeys::types, i)); ++i)
        availableTypes.add (value->toString());

    for (int i = 0; const auto* value = entry.getPropertyPointer (numberedKey (BrowserKeys::timbres, i)); ++i)
        availableTimbres.add (value->toString());
}

//==============================================================================
void KvJuce_UPB_LibraryFilter::TagSet::add (const juce::String& tag)
{
    // insert reports true only for a tag not seen before, so tags keeps first-seen order with no
    // duplicates.
    if (tag.isNotEmpty() && seen.insert (tag).second)
        tags.add (tag);
}

void KvJuce_UPB_LibraryFilter::TagSet::clear()
{
    tags.clearQuick();
    seen.clear();
}

void KvJuce_UPB_LibraryFilter::addCollectionItem (const juce::String& collection)
{
    auto& rows = columns[collectionColumn];

    // New rows start unselected, so adding them does not change a flag and runs no cascade.
    if (collection.isNotEmpty() && ! rows.getChildWithName (collection).isValid())
        rows.appendChild (juce::ValueTree (collection, { { BrowserKeys::selected, false } }), nullptr);
}

void KvJuce_UPB_LibraryFilter::setColumnItems (Column column, const juce::Array<juce::Identifier>& tags)
{
    auto& rows = columns[column];
    // Replaces the whole column; earlier selection flags go with the old rows.
    rows.removeAllChildren (nullptr);
    rows.appendChild (juce::ValueTree (allTag, { { BrowserKeys::selected, false } }), nullptr);

    for (const auto& tag : tags)
        if (tag.isValid() && tag.toString() != "Init")
            rows.appendChild (juce::ValueTree (tag, { { BrowserKeys::selected, false } }), nullptr);

    BrowserRowOrder::NameAscending order;
    rows.sort (order, nullptr, false);
    // Selecting row 0 sets its flag from false to true, which runs this column's cascade through
    // the listener.
    selectColumnRows (column, { 0 });
}

void KvJuce_UPB_LibraryFilter::selectColumnRows (Column column, const juce::Array<int>& wanted)
{
    auto rows = columns[column];
    juce::Array<int> selection;

    // Out-of-range and repeated rows are dropped, and the rest are sorted. For example, {0, 3, 3,
    // 9} on five rows becomes {0, 3}, then {3} below.
    for (auto row : wanted)
        if (juce::isPositiveAndBelow (row, rows.getNumChildren()))
            selection.addIfNotAlreadyThere (row);

    selection.sort();

    // "ALL" is never selected together with a tag.
    if (selection.size() > 1)
        selection.removeFirstMatchingValue (0);

    // The selection is stored before any flag changes, so each cascade fired below reads the new
    // selection through selectedTags.
    selections[column] = selection;

    // An empty selection is stored, but no flags are changed.
    if (selection.isEmpty())
        return;

    // Setting the other rows to false first runs their cascades before row 0's is set. Rows
    // already false change nothing and fire nothing.
    if (selection.getFirst() == 0)
    {
        for (auto row : rows)
            row.setProperty (BrowserKeys::selected, false, nullptr);

        rows.getChild (0).setProperty (BrowserKeys::selected, true, nullptr);
        return;
    }

    // Deselections are made before selections, so removals run before tags are appended, and
    // selected rows go in ascending order.
    for (int i = 0; i < rows.getNumChildren(); ++i)
        if (! selection.contains (i))
            rows.getChild (i).setProperty (BrowserKeys::selected, false, nullptr);

    for (auto row : selection)
        rows.getChild (row).setProperty (BrowserKeys::selected, true, nullptr);
}

juce::Array<int> KvJuce_UPB_LibraryFilter::getSelectedColumnRows (Column column) const
{
    return selections[column];
}

juce::Array<juce::Identifier> KvJuce_UPB_LibraryFilter::selectedTags (Column column) const
{
    juce::Array<juce::Identifier> tags;

    // Maps stored row indexes to their row types and skips indexes that no longer exist.
    for (auto row : getSelectedColumnRows (column))
        if (const auto child = columns[column].getChild (row); child.isValid())
            tags.add (child.getType());

    return tags;
}

//==============================================================================
void KvJuce_UPB_LibraryFilter::valueTreePropertyChanged (juce::ValueTree& row, const juce::Identifier& property)
{
    // Only changes of the selection flag take part in filtering.
    if (property != BrowserKeys::selected)
        return;

    const auto column = columnOf (row.getParent());

    if (column < 0)
        return;

    // These snapshots are taken before the cascade and are what reselectRemainingTags rebuilds
    // from.
    currentTypes = selectedTags (typesColumn);
    currentTimbres = selectedTags (timbresColumn);

    // Reads the flag as an int (true 1, false 0). A missing property reads -1 and counts as
    // selected.
    const bool selected = (int) row.getProperty (BrowserKeys::selected, -1) != 0;

    // Raising the depth here keeps any nested cascade from rebuilding the patch list before this
    // one ends.
    ++cascadeDepth;

    if (! reselectRemainingTags ((Column) column, selected))
        applyTagSelection ((Column) column, row.getType().toString(), selected);

    endCascade();
}

bool KvJuce_UPB_LibraryFilter::reselectRemainingTags (Column column, bool selected)
{
    // A deselected type or timbre is taken out by filtering the column again
    // from the tags that stay selected.
    if (selected || (column != typesColumn && column != timbresColumn))
        return false;

    // Suppose Types has "Pad" and "Warm" and "Warm" is deselected. The stored selection already
    // holds only "Pad", so the column is emptied by a deselected "ALL" and "Pad" is applied again.
    const auto remaining = column == typesColumn ? currentTypes : currentTimbres;

    // If no tag stays selected, the deselection is applied as a plain removal instead.
    if (remaining.isEmpty())
        return false;

    applyTagSelection (column, allTag, false);

    for (const auto& tag : remaining)
        applyTagSelection (column, tag.toString(), true);

    return true;
}

void KvJuce_UPB_LibraryFilter::filterTags (Column column, const Entries& source, const juce::String& tag, bool selected)
{
    // Only Types and Timbres are passed here, so any other column is filtered by "timbres".
    const auto& property = column == typesColumn ? BrowserKeys::types : BrowserKeys::timbres;

    // AND mode reads the column's flagged rows to find every tag an entry must carry.
    if (isAndMode (column))
        filterByAllTags (source, filtered[column], tag, selected, property, columns[column]);
    else
        filterByTag (source, filtered[column], tag, selected, property);
}

void KvJuce_UPB_LibraryFilter::applyTagSelection (Column column, const juce::String& tag, bool selected)
{
    // A click re-enters here for every column to its right, and each of those
    // ends by rebuilding the patch column: only the outermost one rebuilds it,
    // once, from what the last of them left.
    ++cascadeDepth;
    applyTagToColumns (column, tag, selected);
    endCascade();
}

void KvJuce_UPB_LibraryFilter::endCascade()
{
    // A timbres cascade sets the pending flag at depth 2. The rebuild then happens once, when the
    // outermost caller brings the depth back to 0.
    if (--cascadeDepth == 0 && patchListPending)
    {
        patchListPending = false;
        populatePatchList (true);
    }
}

void KvJuce_UPB_LibraryFilter::applyTagToColumns (Column column, const juce::String& tag, bool selected)
{
    // The tag is remembered so later cascades from columns further left can apply it again.
    currentTags[column] = tag;

    switch (column)
    {
        case collectionColumn:
            // Collection restarts from the whole library. Each column to the right is refiltered
            // with its remembered tag before the tag lists are collected again from this column's
            // result.
            filterByTag (entriesOf (library), filtered[collectionColumn], tag, selected, BrowserKeys::collection);
            filterByTag (filtered[collectionColumn], filtered[categoryColumn], currentTags[categoryColumn], selected, BrowserKeys::category);
            filterTags (typesColumn, filtered[categoryColumn], currentTags[typesColumn], selected);
            filterTags (timbresColumn, filtered[typesColumn], currentTags[timbresColumn], selected);
            availableCategories.clear();
            availableTypes.clear();
            availableTimbres.clear();

            for (const auto& entry : filtered[collectionColumn])
                collectEntryTags (entry);

            collectionRowsRefreshed();
            // Each column given its tags selects its "ALL", which runs its own
            // cascade before the next one is set; the arrays are read as they
            // stand then.
            setColumnItems (categoryColumn, toIdentifiers (availableCategories.tags));
            setColumnItems (typesColumn, toIdentifiers (availableTypes.tags));
            setColumnItems (timbresColumn, toIdentifiers (availableTimbres.tags));
            break;

        case categoryColumn:
            filterByTag (filtered[collectionColumn], filtered[categoryColumn], tag, selected, BrowserKeys::category);
            filterTags (typesColumn, filtered[categoryColumn], currentTags[typesColumn], selected);
            filterTags (timbresColumn, filtered[typesColumn], currentTags[timbresColumn], selected);
            availableTypes.clear();
            availableTimbres.clear();

            for (const auto& entry : filtered[categoryColumn])
                collectEntryTags (entry);

            setColumnItems (typesColumn, toIdentifiers (availableTypes.tags));
            setColumnItems (timbresColumn, toIdentifiers (availableTimbres.tags));
            break;

        case typesColumn:
            filterTags (typesColumn, filtered[categoryColumn], tag, selected);
            filterTags (timbresColumn, filtered[typesColumn], currentTags[timbresColumn], selected);
            availableTimbres.clear();

            for (const auto& entry : filtered[typesColumn])
                collectEntryTags (entry);

            setColumnItems (timbresColumn, toIdentifiers (availableTimbres.tags));
            break;

        case timbresColumn:
            filterTags (timbresColumn, filtered[typesColumn], tag, selected);
            // Only the timbres cascade asks for the patch list. Cascades from the other columns
            // get there because setting the timbres items selects its "ALL" row.
            patchListPending = true;
            break;

        // This label is not a real column; it only makes the switch cover the whole enum.
        case numTagColumns:
            break;
    }
}

//==============================================================================
void KvJuce_UPB_LibraryFilter::setAndMode (Column column, bool andMode)
{
    // Only Types and Timbres have a mode; other columns are ignored.
    if (column != typesColumn && column != timbresColumn)
        return;

    const bool types = column == typesColumn;
    (types ? typesAndMode : timbresAndMode) = andMode;
    const juce::Identifier key (types ? "typeAndFilterState" : "timbreAndFilterState");

    // GUIProperties gets a bool, while "AndOrStates" gets the text "and" or "or", which the
    // constructor reads back.
    if (guiProperties != nullptr)
        guiProperties->setProperty (key, andMode, nullptr);

    if (browserState != nullptr)
    {
        auto modes = browserState->getOrCreateChildWithName ("AndOrStates", nullptr);
        modes.setProperty (key, andMode ? "and" : "or", nullptr);
    }

    // The column's selection is made again, so its filter runs under the new mode.
    const auto remembered = getSelectedColumnRows (column);
    // Resets to "ALL", then rebuilds the selection one row at a time so each step filters under
    // the new mode. For example, {2, 5} is applied as {0}, then {2}, then {2, 5}.
    selectColumnRows (column, { 0 });
    juce::Array<int> again;

    for (auto row : remembered)
    {
        again.add (row);
        selectColumnRows (column, again);
    }
}

bool KvJuce_UPB_LibraryFilter::isAndMode (Column column) const noexcept
{
    // Collection and Category always filter in OR mode.
    return column == typesColumn ? typesAndMode : (column == timbresColumn && timbresAndMode);
}

void KvJuce_UPB_LibraryFilter::setSearchFieldText (const juce::String& text)
{
    // "~pad" searches the whole library for "pad". A lone "~" leaves an empty search but still
    // lists the whole library.
    const bool wholeLibrary = text.startsWithChar ('~');
    searchText = wholeLibrary ? text.substring (1) : text;
    searchActive = searchText.isNotEmpty();

    if (guiProperties != nullptr)
        guiProperties->setProperty (BrowserKeys::searchBarText, searchText, nullptr);

    populatePatchList (! wholeLibrary);
}

void KvJuce_UPB_LibraryFilter::populatePatchList (bool fromTagFilter)
{
    // Remembered so rebuildPatchList can repeat the same choice of source.
    lastBuiltFromTagFilter = fromTagFilter;
    patchRows.removeAllChildren (nullptr);
    // A "~" search lists every library entry, whatever the tag columns hold.
    const auto source = fromTagFilter ? filtered[timbresColumn] : entriesOf (library);
    // A second patch of a name is not shown. Identifiers share one pooled
    // string per name, so their addresses tell names apart without a search
    // of the rows for every entry.
    std::unordered_set<const void*> shown;

    for (const auto& entry : source)
    {
        const auto name = entry[BrowserKeys::name].toString();

        // Entries without a name, and entries that fail an active search, are skipped.
        if (name.isEmpty() || (searchActive && ! name.containsIgnoreCase (searchText)))
            continue;

        const juce::Identifier rowName (name);

        // The first entry of a name wins, and its path and favourite go into the row. Duplicates
        // made by the filters collapse here as well.
        if (! shown.insert (rowName.getCharPointer().getAddress()).second)
            continue;

        patchRows.appendChild (juce::ValueTree (rowName, { { BrowserKeys::path, entry[BrowserKeys::path].toString() },
                                                           { BrowserKeys::favourite, (int) entry[BrowserKeys::favourite] } }),
                               nullptr);
    }

    // The subclass is told only after the rows are sorted.
    BrowserRowOrder::sortPatchRows (patchRows, sortType);
    patchRowsRebuilt();
}

void KvJuce_UPB_LibraryFilter::setSortType (int type)
{
    sortType = type;

    // Stored under "PatchSortState" "id", which the constructor reads back.
    if (browserState != nullptr)
        browserState->getOrCreateChildWithName ("PatchSortState", nullptr).setProperty ("id", type, nullptr);

    // Re-sorts the existing rows without rebuilding them, so the filters and search are not run
    // again.
    BrowserRowOrder::sortPatchRows (patchRows, sortType);
    patchRowsRebuilt();
}

juce::StringArray KvJuce_UPB_LibraryFilter::getPatchNames() const
{
    juce::StringArray names;

    for (const auto& row : patchRows)
        names.add (row.getType().toString());

    return names;
}
