#pragma once

#include "browser/gui/KvJuce_UPB_PanelListBox.h"

#include <functional>

/** The collection list of the import/export panel: one row per child of its
    tree, the child's type being the collection's name, drawn like a tag
    column's row. A click on a row calls onItemClicked with its name. */
class ExportListBox : public KvJuce_UPB_PanelListBox
{
public:
    explicit ExportListBox (juce::ValueTree* collections);
    ~ExportListBox() override;

    std::function<void (const juce::String& collection)> onItemClicked;

    /** The row of a collection, or -1. */
    int rowOf (const juce::String& collection) const;
    juce::String getRowName (int row) const;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

private:
    juce::ValueTree* collections;
};
