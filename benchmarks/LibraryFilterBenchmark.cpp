// The library view's filters on a generated library of 5,000 patches: a tag
// click runs the whole cascade to the patch column (goal: under 100 ms), a
// search keystroke rebuilds the patch column (goal: under 50 ms).

#include "browser/KvJuce_UPB_LibraryFilter.h"

#include <benchmark/benchmark.h>

namespace
{
using Filter = KvJuce_UPB_LibraryFilter;

juce::ValueTree makeLibrary (int size)
{
    juce::Random random (7);
    juce::ValueTree library ("MD_LIB");
    const char* words[] = { "Pad", "Lead", "Strings", "Choir", "Glass", "Warm", "Dark", "Air", "Motion", "Soft" };

    for (int i = 0; i < size; ++i)
    {
        const auto name = juce::String (words[random.nextInt (10)]) + " " + words[random.nextInt (10)] + " " + juce::String (i);
        juce::ValueTree entry ("Patch", { { "name", name },
                                          { "path", "/patches/" + name + ".xml" },
                                          { "author", "Bench" },
                                          { "notes", "" },
                                          { "collection", "Collection " + juce::String (random.nextInt (20)) },
                                          { "category", "Category " + juce::String (random.nextInt (30)) },
                                          { "favourite", random.nextInt (8) == 0 ? "1" : "0" } });

        for (int t = 0, n = random.nextInt (5); t < n; ++t)
            entry.setProperty ("types" + juce::String (t), "Type " + juce::String (random.nextInt (40)), nullptr);

        for (int t = 0, n = random.nextInt (4); t < n; ++t)
            entry.setProperty ("timbres" + juce::String (t), "Timbre " + juce::String (random.nextInt (30)), nullptr);

        library.appendChild (entry, nullptr);
    }

    return library;
}

struct View
{
    explicit View (bool andMode)
    {
        props->appendChild (juce::ValueTree ("AndOrStates", { { "typeAndFilterState", andMode ? "and" : "or" },
                                                             { "timbreAndFilterState", "or" } }), nullptr);
        props->appendChild (juce::ValueTree ("PatchSortState", { { "id", 4 } }), nullptr);
        filter = std::make_unique<Filter> (library, props, gui);
        filter->rebuildColumns();
        filter->selectColumnRows (Filter::collectionColumn, { 0 });
    }

    juce::ValueTree library = makeLibrary (5000);
    std::shared_ptr<juce::ValueTree> props = std::make_shared<juce::ValueTree> ("UPB_Props");
    std::shared_ptr<juce::ValueTree> gui = std::make_shared<juce::ValueTree> ("GUIProperties");
    std::unique_ptr<Filter> filter;
};

// Choosing one collection, then ALL again: each runs every column to its right.
void CollectionClick (benchmark::State& state)
{
    View view (false);
    int i = 0;

    for (auto _ : state)
        view.filter->selectColumnRows (Filter::collectionColumn, { (i++ % 2) == 0 ? 3 : 0 });

    state.counters["rows"] = (double) view.filter->getPatchRows().getNumChildren();
}

// Ctrl-clicking a second and third type (OR, or AND), then back to one.
void TypesClick (benchmark::State& state)
{
    View view (state.range (0) != 0);
    const juce::Array<int> selections[] = { { 1 }, { 1, 2 }, { 1, 2, 3 }, { 1, 3 } };
    int i = 0;

    for (auto _ : state)
        view.filter->selectColumnRows (Filter::typesColumn, selections[i++ % 4]);

    state.counters["rows"] = (double) view.filter->getPatchRows().getNumChildren();
}

// Typing into the search field, over the tag columns' set or the whole library.
void SearchKeystroke (benchmark::State& state)
{
    View view (false);
    const juce::String prefix = state.range (0) != 0 ? "~" : "";
    const juce::String texts[] = { "s", "st", "str", "stri", "str", "st" };
    int i = 0;

    for (auto _ : state)
        view.filter->setSearchFieldText (prefix + texts[i++ % 6]);

    state.counters["rows"] = (double) view.filter->getPatchRows().getNumChildren();
}
} // namespace

BENCHMARK (CollectionClick)->Unit (benchmark::kMillisecond);
BENCHMARK (TypesClick)->Arg (0)->Arg (1)->ArgName ("and")->Unit (benchmark::kMillisecond);
BENCHMARK (SearchKeystroke)->Arg (0)->Arg (1)->ArgName ("wholeLibrary")->Unit (benchmark::kMillisecond);
