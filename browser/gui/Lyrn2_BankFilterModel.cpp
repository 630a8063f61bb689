/*
 * Filters the bank library through a chain of stages, one per tag column. Each stage copies the
 * banks of the stage before it that pass that column's selection. select resets the columns to its
 * right to "ALL" and rebuilds only from that column on. getBanks searches and sorts the last
 * stage.
 */
#include "browser/gui/Lyrn2_BankFilterModel.h"

#include "library/Lyrn2_BankManager.h"

namespace
{
const juce::Identifier bankFilterProperties[] = { "collection", "category", "timbres" };

bool selectsEverything (const juce::StringArray& selection)
{
    // Only an empty selection or one whose first entry is "ALL" selects everything. An "ALL" in a
    // later entry is matched like any other value.
    return selection.isEmpty() || selection[0] == "ALL";
}
} // namespace

Lyrn2_BankFilterModel::Lyrn2_BankFilterModel()
    : Lyrn2_BankFilterModel (juce::ValueTree ("BankManager"))
{
}

Lyrn2_BankFilterModel::Lyrn2_BankFilterModel (const juce::ValueTree& libraryTree)
{
    setLibrary (libraryTree);
}

juce::Identifier Lyrn2_BankFilterModel::getProperty (int column)
{
    jassert (juce::isPositiveAndBelow (column, numColumns));
    // Debug builds assert. Release builds clamp, so -1 gives "collection" and 5 gives "timbres".
    return bankFilterProperties[juce::jlimit (0, numColumns - 1, column)];
}

int Lyrn2_BankFilterModel::getColumnOf (const juce::Identifier& property)
{
    for (int column = 0; column < numColumns; ++column)
        if (bankFilterProperties[column] == property)
            return column;

    return -1;
}

void Lyrn2_BankFilterModel::setLibrary (const juce::ValueTree& libraryTree)
{
    // An invalid library is replaced by an empty tree, so every stage stays a valid tree.
    library = libraryTree.isValid() ? libraryTree : juce::ValueTree ("BankManager");

    for (auto& selection : selections)
        selection = juce::StringArray ("ALL");

    rebuildStages (0);
}

void Lyrn2_BankFilterModel::select (int column, const juce::StringArray& values)
{
    if (! juce::isPositiveAndBelow (column, numColumns))
        return;

    selections[(size_t) column] = values.isEmpty() ? juce::StringArray ("ALL") : values;

    for (auto right = (size_t) column + 1; right < selections.size(); ++right)
        selections[right] = juce::StringArray ("ALL");

    // Stages up to and including the column's input stage are kept as they are.
    rebuildStages (column);
}

juce::StringArray Lyrn2_BankFilterModel::getSelection (int column) const
{
    return juce::isPositiveAndBelow (column, numColumns) ? selections[(size_t) column] : juce::StringArray();
}

juce::StringArray Lyrn2_BankFilterModel::getColumnValues (int column) const
{
    if (! juce::isPositiveAndBelow (column, numColumns))
        return {};

    // The values come from the column's input stage, that is, from the banks that pass the columns
    // to its left.
    return Lyrn2_BankManager::collectPropertyValues (stages[(size_t) column], getProperty (column));
}

juce::ValueTree Lyrn2_BankFilterModel::getBanks (const juce::String& searchText) const
{
    const auto text = searchText.trim();
    juce::ValueTree result ("bank");

    // stages.back() is stage numColumns, the banks that pass every column.
    for (const auto& bank : stages.back())
        if (text.isEmpty() || bank.getProperty ("display-name").toString().containsIgnoreCase (text))
            result.appendChild (bank.createCopy(), nullptr);

    // The copies are sorted, so the stages keep library order.
    sortByDisplayName (result);
    return result;
}

int Lyrn2_BankFilterModel::DisplayOrder::compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Both names are lowercased before the natural compare, so case never decides the order.
    return a.getProperty ("display-name").toString().toLowerCase()
               .compareNatural (b.getProperty ("display-name").toString().toLowerCase());
}

void Lyrn2_BankFilterModel::sortByDisplayName (juce::ValueTree& banks)
{
    DisplayOrder order;
    // The final true keeps banks with equal names in their existing order.
    banks.sort (order, nullptr, true);
}

juce::ValueTree Lyrn2_BankFilterModel::getStage (int index) const
{
    return juce::isPositiveAndBelow (index, (int) stages.size()) ? stages[(size_t) index] : juce::ValueTree();
}

void Lyrn2_BankFilterModel::rebuildStages (int fromColumn)
{
    // Stage 0 is reset even when the rebuild starts at a later column, so a changed library shows
    // up there.
    stages[0] = library;

    for (auto column = fromColumn; column < numColumns; ++column)
    {
        const auto& previous = stages[(size_t) column];
        juce::ValueTree stage (getProperty (column));

        for (const auto& bank : previous)
            if (passes (bank, column))
                stage.appendChild (bank.createCopy(), nullptr);

        stages[(size_t) column + 1] = stage;
    }
}

bool Lyrn2_BankFilterModel::passes (const juce::ValueTree& bank, int column) const
{
    const auto& selection = selections[(size_t) column];

    if (selectsEverything (selection))
        return true;

    // Each selected value must equal a whole part, not a substring of the property.
    const auto parts = Lyrn2_BankManager::splitPropertyValue (bank.getProperty (getProperty (column)).toString());

    for (const auto& value : selection)
        if (parts.contains (value))
            return true;

    return false;
}
