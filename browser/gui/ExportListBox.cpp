/*
 * Shows the children of a borrowed tree as rows named by each child's type. The box is its own
 * model, rows are drawn by the browser look-and-feel, and a click reports the row's name.
 */
#include "browser/gui/ExportListBox.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

ExportListBox::ExportListBox (juce::ValueTree* collectionsToShow)
    : KvJuce_UPB_PanelListBox ("ExportListBox"), collections (collectionsToShow)
{
    setModel (this);
}

ExportListBox::~ExportListBox()
{
    // The box is its own model, so the model is cleared before destruction to keep the list from
    // calling a half-destroyed model.
    setModel (nullptr);
}

int ExportListBox::rowOf (const juce::String& collection) const
{
    // A null tree gives -1; with duplicate names the first row wins.
    for (int row = 0; collections != nullptr && row < collections->getNumChildren(); ++row)
        if (getRowName (row) == collection)
            return row;

    return -1;
}

juce::String ExportListBox::getRowName (int row) const
{
    const auto child = collections != nullptr ? collections->getChild (row) : juce::ValueTree();
    return child.isValid() ? child.getType().toString() : juce::String();
}

int ExportListBox::getNumRows()
{
    return collections != nullptr ? juce::jmax (0, collections->getNumChildren()) : 0;
}

void ExportListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // Under any other look-and-feel the rows stay blank.
    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lf->drawTagListRow (row, g, width, height, getRowName (row), selected);
}

void ExportListBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (onItemClicked != nullptr && juce::isPositiveAndBelow (row, getNumRows()))
        onItemClicked (getRowName (row));
}
