#pragma once

#include "browser/gui/BrowserPopupMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KvJuce_UPB_ProgramChangeList;

/** The part of a program-change slot row the list does not draw: it takes
    drops of patch rows ("ProgramChange", "ProgramChangeMulti") and of other
    slots ("Reorder"), starts a "Reorder" drag from an assigned slot, and
    offers "Clear" on a right-click or Ctrl-click. Message thread. */
class ProgramChangeListRowComponent : public juce::Component,
                                      public juce::DragAndDropTarget,
                                      private juce::AsyncUpdater
{
public:
    ProgramChangeListRowComponent (KvJuce_UPB_ProgramChangeList& owner, int row);
    ~ProgramChangeListRowComponent() override;

    void initPopup();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** Shows the popup; tests replace it to see that it would show. */
    std::function<void (BrowserPopupMenu&, std::function<void (int)>)> showPopup;

    KvJuce_UPB_ProgramChangeList& owner;
    BrowserPopupMenu popup;
    bool highlighted = false;
    int row;
    /** The slot the popup was last opened on; -1 before. */
    int popupRow = -1;
    juce::String dragDescription { "Reorder" };

    static constexpr int clearItemId = 1;

private:
    void handleAsyncUpdate() override { repaint(); }
    void setHighlighted (bool shouldBe);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramChangeListRowComponent)
};
