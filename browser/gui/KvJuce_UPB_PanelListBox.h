#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The list of a directories-panel part (the folder list, the collection
    list): its own model, one row selected at a time, rows twice a tag
    column's height, refreshed only through its asynchronous update. A click
    beside the rows deselects them all. Message thread only. */
class KvJuce_UPB_PanelListBox : public juce::ListBox,
                                public juce::ListBoxModel,
                                public juce::AsyncUpdater
{
public:
    explicit KvJuce_UPB_PanelListBox (const juce::String& name);
    ~KvJuce_UPB_PanelListBox() override;

    /** max (1, int (35 x browser font scale) x 2). */
    static int scaledRowHeight();

    void mouseDown (const juce::MouseEvent&) override;
    /** Row height and scroll steps for the font scale, then the rows twice. */
    void handleAsyncUpdate() override;

private:
    void applyRowHeight();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_PanelListBox)
};
