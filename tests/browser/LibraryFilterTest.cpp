/*
 * Drives the library filter without components over a small tagged library. It has four columns:
 * collection, category, types and timbres. Each column lists only the tags its left-hand selection
 * lets through, and the patch column follows all four. The `View` helper builds the filter over a
 * library tree, a props tree and a GUI tree, then rebuilds the columns and selects "ALL". The
 * tests cover selection sequences, AND/OR modes, search, sort types, the state written to both
 * trees, and the static `filterByTag`.
 */
#include "browser/KvJuce_UPB_LibraryFilter.h"
#include "tests/support/SmallTagLibrary.h"

#include <gtest/gtest.h>

namespace juce
{
// Readable failures.
inline void PrintTo (const StringArray& names, std::ostream* os) { *os << "{ " << names.joinIntoString (", ") << " }"; }
} // namespace juce

namespace
{
using Filter = KvJuce_UPB_LibraryFilter;

// The small library: two collections, gaps in the types and timbres.
juce::ValueTree makeLibrary()
{
    // Each "Patch" child stores its tags as numbered properties (types0, types1, … and timbres0,
    // …), one per tag.
    juce::ValueTree library ("MD_LIB");

    for (const auto& e : lyrntest::SmallTagLibrary::entries)
    {
        juce::ValueTree entry ("Patch", { { "name", e.name }, { "path", juce::String ("/p/") + e.name + ".xml" },
                                          { "collection", e.collection }, { "category", e.category },
                                          { "favourite", e.favourite ? "1" : "0" } });
        const auto types = lyrntest::SmallTagLibrary::tags (e.types), timbres = lyrntest::SmallTagLibrary::tags (e.timbres);

        for (int i = 0; i < types.size(); ++i)
            entry.setProperty ("types" + juce::String (i), types[i], nullptr);

        for (int i = 0; i < timbres.size(); ++i)
            entry.setProperty ("timbres" + juce::String (i), timbres[i], nullptr);

        library.appendChild (entry, nullptr);
    }

    return library;
}

std::shared_ptr<juce::ValueTree> freshProps()
{
    // These are the stored state a filter starts from: both tag columns in OR mode and sort id 4.
    return std::make_shared<juce::ValueTree> ("UPB_Props", std::initializer_list<juce::NamedValueSet::NamedValue> {},
                                              std::initializer_list<juce::ValueTree> {
                                                  juce::ValueTree ("AndOrStates", { { "typeAndFilterState", "or" }, { "timbreAndFilterState", "or" } }),
                                                  juce::ValueTree ("PatchSortState", { { "id", 4 } }) });
}

/** A library view without components, its columns rebuilt and "ALL" chosen. */
struct View
{
    juce::ValueTree library = makeLibrary();
    std::shared_ptr<juce::ValueTree> props = freshProps();
    std::shared_ptr<juce::ValueTree> gui = std::make_shared<juce::ValueTree> ("GUIProperties");
    // The filter is declared after the three trees, so member initialisation builds them before
    // it.
    Filter filter { library, props, gui };

    View()
    {
        // The columns must exist before any row can be selected. Row 0 of the collection column is
        // "ALL".
        filter.rebuildColumns();
        filter.selectColumnRows (Filter::collectionColumn, { 0 });
    }

    /** Selects the rows of these tags, as a click and Ctrl-clicks would leave them. */
    void select (Filter::Column column, const juce::StringArray& tags)
    {
        const auto rows = filter.getColumnRows (column);
        juce::Array<int> indices;

        for (const auto& tag : tags)
        {
            // Rows are child trees typed by their tag name. An unknown tag gives -1, and the
            // ASSERT then ends only this helper, failing the test.
            const auto index = rows.indexOf (rows.getChildWithName (tag));
            ASSERT_GE (index, 0) << tag << " is not listed";
            indices.add (index);
        }

        // The whole selection is replaced in one call, so a later call without a tag deselects
        // that tag.
        filter.selectColumnRows (column, indices);
    }

    juce::StringArray rowsOf (Filter::Column column) const
    {
        juce::StringArray names;

        for (const auto& row : filter.getColumnRows (column))
            names.add (row.getType().toString());

        return names;
    }
};

struct Step
{
    // `select` replaces a column's selection. `andMode` and `orMode` switch the column's combining
    // mode and ignore the tags.
    enum Kind { select, andMode, orMode } kind;
    Filter::Column column;
    juce::StringArray tags;
};

// Short aliases keep the case table readable.
constexpr auto col = Filter::collectionColumn;
constexpr auto cat = Filter::categoryColumn;
constexpr auto typ = Filter::typesColumn;
constexpr auto tim = Filter::timbresColumn;
} // namespace

TEST (LibraryFilter, SelectionSequencesGiveThePatchColumn)
{
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        juce::StringArray names;
    };

    const juce::StringArray all { "Alpha Pad", "Bright Lead", "Choir", "Deep Bass", "Echo Keys", "Fat Pad", "Glass", "Hollow" };

    // In "type OR, a type held twice", Fat Pad holds Warm twice but appears once. With AND, only
    // Alpha Pad holds both Soft and Warm, whether the mode is set before or after selecting. Glass
    // has no timbre, so it drops out of any timbre selection. Picking Factory after User and Warm
    // drops the Warm selection, so all four Factory patches show.
    const Case cases[] = {
        { "ALL everywhere", {}, all },
        { "one collection", { { Step::select, col, { "User" } } }, { "Echo Keys", "Fat Pad", "Glass", "Hollow" } },
        { "both collections", { { Step::select, col, { "Factory", "User" } } }, all },
        { "collection, then category", { { Step::select, col, { "User" } }, { Step::select, cat, { "Pad" } } }, { "Fat Pad", "Hollow" } },
        { "two categories", { { Step::select, cat, { "Bass", "Lead" } } }, { "Bright Lead", "Deep Bass" } },
        { "type OR, a type held twice", { { Step::select, typ, { "Warm" } } }, { "Alpha Pad", "Deep Bass", "Fat Pad" } },
        { "types OR", { { Step::select, typ, { "Soft", "Warm" } } }, { "Alpha Pad", "Deep Bass", "Echo Keys", "Fat Pad", "Hollow" } },
        { "types AND", { { Step::andMode, typ, {} }, { Step::select, typ, { "Soft", "Warm" } } }, { "Alpha Pad" } },
        { "switching to AND keeps the types", { { Step::select, typ, { "Soft", "Warm" } }, { Step::andMode, typ, {} } }, { "Alpha Pad" } },
        { "and back to OR", { { Step::andMode, typ, {} }, { Step::select, typ, { "Soft", "Warm" } }, { Step::orMode, typ, {} } },
          { "Alpha Pad", "Deep Bass", "Echo Keys", "Fat Pad", "Hollow" } },
        { "a deselected type leaves", { { Step::select, typ, { "Bright", "Soft", "Warm" } }, { Step::select, typ, { "Bright", "Warm" } } },
          { "Alpha Pad", "Bright Lead", "Deep Bass", "Echo Keys", "Fat Pad", "Glass" } },
        { "a deselected type leaves (AND)", { { Step::andMode, typ, {} }, { Step::select, typ, { "Bright", "Soft" } }, { Step::select, typ, { "Soft" } } },
          { "Alpha Pad", "Echo Keys", "Hollow" } },
        { "timbres AND", { { Step::andMode, tim, {} }, { Step::select, tim, { "Airy", "Dark" } } }, { "Choir", "Hollow" } },
        { "timbres OR leave the untagged out", { { Step::select, tim, { "Airy", "Dark" } } },
          { "Alpha Pad", "Bright Lead", "Choir", "Deep Bass", "Echo Keys", "Fat Pad", "Hollow" } },
        { "every column", { { Step::select, col, { "Factory" } }, { Step::select, typ, { "Warm" } }, { Step::select, tim, { "Dark" } } },
          { "Alpha Pad", "Deep Bass" } },
        { "a new collection resets the columns right of it",
          { { Step::select, col, { "User" } }, { Step::select, typ, { "Warm" } }, { Step::select, col, { "Factory" } } },
          { "Alpha Pad", "Bright Lead", "Choir", "Deep Bass" } },
        { "ALL again after a tag", { { Step::select, cat, { "Keys" } }, { Step::select, cat, { "ALL" } } }, all },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        View view;

        for (const auto& step : c.steps)
        {
            if (step.kind == Step::select)
                view.select (step.column, step.tags);
            else
                view.filter.setAndMode (step.column, step.kind == Step::andMode);
        }

        // Only the final patch names are checked, not the column rows.
        EXPECT_EQ (view.filter.getPatchNames(), c.names);
    }
}

TEST (LibraryFilter, EachColumnListsTheTagsItsLeftLetsThrough)
{
    View view;
    // Collections keep the order the library meets them, with User first. Categories here come out
    // alphabetically.
    EXPECT_EQ (view.rowsOf (col), (juce::StringArray { "ALL", "User", "Factory" })) << "collections in the order the library meets them";
    EXPECT_EQ (view.rowsOf (cat), (juce::StringArray { "ALL", "Bass", "Keys", "Lead", "Pad" }));

    view.select (col, { "User" });
    EXPECT_EQ (view.rowsOf (cat), (juce::StringArray { "ALL", "Keys", "Pad" }));
    EXPECT_EQ (view.rowsOf (typ), (juce::StringArray { "ALL", "Bright", "Soft", "Warm" }));

    view.select (cat, { "Keys" });
    EXPECT_EQ (view.rowsOf (typ), (juce::StringArray { "ALL", "Bright", "Soft" }));
    EXPECT_EQ (view.rowsOf (tim), (juce::StringArray { "ALL", "Airy" }));

    view.select (typ, { "Bright" });
    EXPECT_EQ (view.rowsOf (tim), (juce::StringArray { "ALL", "Airy" }));
    // Narrowing by a type resets the timbre column to its "ALL" row.
    EXPECT_TRUE ((bool) view.filter.getColumnRows (tim).getChild (0)["selected"]);
    EXPECT_EQ (view.filter.getPatchNames(), (juce::StringArray { "Echo Keys", "Glass" }));
}

TEST (LibraryFilter, SearchNarrowsTheColumnOrTheWholeLibraryWithATilde)
{
    struct Case { const char* text; juce::StringArray names; const char* stored; };
    // A plain search narrows the current selection, and case is ignored: User with "pad" gives
    // only Fat Pad. A leading "~" searches the whole library and is stored without the tilde, so
    // "~" alone lists all eight patches and stores "".
    const Case cases[] = {
        { "pad", { "Fat Pad" }, "pad" },
        { "~PAD", { "Alpha Pad", "Fat Pad" }, "PAD" },
        { "~", { "Alpha Pad", "Bright Lead", "Choir", "Deep Bass", "Echo Keys", "Fat Pad", "Glass", "Hollow" }, "" },
        { "", { "Echo Keys", "Fat Pad", "Glass", "Hollow" }, "" },
        { "zz", {}, "zz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        View view;
        view.select (col, { "User" });
        view.filter.setSearchFieldText (c.text);
        EXPECT_EQ (view.filter.getPatchNames(), c.names);
        EXPECT_EQ ((*view.gui)["searchBarText"].toString(), c.stored);

        // A rebuild (the header's heart) lists the same source again.
        view.filter.rebuildPatchList();
        EXPECT_EQ (view.filter.getPatchNames(), c.names);
    }

    // A tag click after a search keeps searching within the new selection.
    View view;
    // The search persists through a tag click. Among the Pad category, Hollow has no "a", so only
    // Alpha Pad and Fat Pad remain.
    view.filter.setSearchFieldText ("a");
    view.select (cat, { "Pad" });
    EXPECT_EQ (view.filter.getPatchNames(), (juce::StringArray { "Alpha Pad", "Fat Pad" }));
}

TEST (LibraryFilter, SortTypesAndTheirState)
{
    struct Case { int id; juce::StringArray names; };
    // For the Factory patches, sort 2 reverses the order, while sorts 1, 3 and 4 all give
    // alphabetical order. Each id is written to PatchSortState.
    const Case cases[] = {
        { 1, { "Alpha Pad", "Bright Lead", "Choir", "Deep Bass" } },
        { 2, { "Deep Bass", "Choir", "Bright Lead", "Alpha Pad" } },
        { 3, { "Alpha Pad", "Bright Lead", "Choir", "Deep Bass" } },
        { 4, { "Alpha Pad", "Bright Lead", "Choir", "Deep Bass" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        View view;
        view.select (col, { "Factory" });
        view.filter.setSortType (c.id);
        EXPECT_EQ (view.filter.getPatchNames(), c.names);
        EXPECT_EQ ((int) view.props->getChildWithName ("PatchSortState")["id"], c.id);
    }

    View view;
    view.filter.setSortType (3);
    // Sort 3 puts favourites first, so Echo Keys from User moves up to second place.
    EXPECT_EQ (view.filter.getPatchNames()[1], "Echo Keys") << "favourites first";

    // A new filter reads the stored sort and modes.
    view.filter.setAndMode (typ, true);
    EXPECT_EQ (view.props->getChildWithName ("AndOrStates")["typeAndFilterState"].toString(), "and");
    EXPECT_TRUE ((bool) (*view.gui)["typeAndFilterState"]);
    Filter again (view.library, view.props, view.gui);
    EXPECT_EQ (again.getSortType(), 3);
    EXPECT_TRUE (again.isAndMode (typ));
    EXPECT_FALSE (again.isAndMode (tim));
}

TEST (LibraryFilter, OrModeHoldsAnEntryOncePerMatchingTag)
{
    const auto library = makeLibrary();
    const auto entries = Filter::entriesOf (library);
    Filter::Entries warm;
    // Adding (`true`) appends one copy of an entry per matching tag occurrence. Warm gives four:
    // three patches, with Fat Pad twice.
    Filter::filterByTag (entries, warm, "Warm", true, "types");
    EXPECT_EQ (warm.size(), 4) << "Fat Pad twice";

    // Soft adds Alpha Pad, Echo Keys and Hollow, giving 4 + 3 = 7. The duplicate Alpha Pad is
    // kept.
    Filter::filterByTag (entries, warm, "Soft", true, "types");
    EXPECT_EQ (warm.size(), 7);
    // Removing (`false`) drops every held entry that has the tag, whichever tag brought it in.
    // That takes out Alpha Pad, Deep Bass and both Fat Pad copies, leaving Echo Keys and Hollow.
    Filter::filterByTag (entries, warm, "Warm", false, "types");
    EXPECT_EQ (warm.size(), 2) << "every entry with Warm removed, Alpha Pad's Soft copy too";

    Filter::Entries kept;
    // "ALL" matches every entry, both when adding and when removing.
    Filter::filterByTag (entries, kept, "ALL", true, "collection");
    EXPECT_EQ (kept.size(), library.getNumChildren());
    Filter::filterByTag (entries, kept, "User", false, "collection");
    // Removing User leaves the four Factory entries.
    EXPECT_EQ (kept.size(), 4);
    Filter::filterByTag (entries, kept, "ALL", false, "collection");
    EXPECT_TRUE (kept.isEmpty());
}
