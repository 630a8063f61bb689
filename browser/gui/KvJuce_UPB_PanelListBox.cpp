/*
 * Sets up a single-selection list box with no model yet, row height and scroll steps taken from
 * the font scale, and a refresh that rereads the rows inside the asynchronous update.
 */
#include "browser/gui/KvJuce_UPB_PanelListBox.h"
#include "gui_lib/UPB_StyleSheet.h"

KvJuce_UPB_PanelListBox::KvJuce_UPB_PanelListBox (const juce::String& name)
    : juce::ListBox (name, nullptr)
{
    // The derived list sets itself as the model once it is whole.
    setMultipleSelectionEnabled (false);
    applyRowHeight();
}

KvJuce_UPB_PanelListBox::~KvJuce_UPB_PanelListBox()
{
    cancelPendingUpdate();
    // Detached so the list box never calls back into this object's model part while the bases are
    // destroyed.
    setModel (nullptr);
}

int KvJuce_UPB_PanelListBox::scaledRowHeight()
{
    // A scale of 1.0 gives 70. A scale of 0.01 truncates to 0 × 2 and is lifted to 1.
    return juce::jmax (1, (int) (browserFontScale * 35.0f) * 2);
}

void KvJuce_UPB_PanelListBox::applyRowHeight()
{
    setRowHeight (scaledRowHeight());
    // Horizontal scrolling steps 20 px; vertical scrolling steps one row.
    getViewport()->setSingleStepSizes (20, getRowHeight());
}

void KvJuce_UPB_PanelListBox::mouseDown (const juce::MouseEvent&)
{
    deselectAllRows();
}

void KvJuce_UPB_PanelListBox::handleAsyncUpdate()
{
    applyRowHeight();
    updateContent();
    updateContent();
    repaint();
}
