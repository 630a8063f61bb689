#pragma once

#include "browser/gui/BrowserPopupMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KvJuce_UniversalPatchManager;
class KvJuce_UPB_AlertManager;

/** The Program Change column: the 128 program-change slots ("ProgChangeSlots"
    in the browser state), one row each.

    Stand-in: it lists and clears the slots; the saving work completes it in
    place (drops from the patch column, reordering, the overwrite question).
    Message thread only. */
class KvJuce_UPB_ProgramChangeList : public juce::ListBox,
                                     public juce::ListBoxModel,
                                     public juce::AsyncUpdater
{
public:
    KvJuce_UPB_ProgramChangeList (KvJuce_UPB_AlertManager& alertManager, KvJuce_UniversalPatchManager& patchManager);
    ~KvJuce_UPB_ProgramChangeList() override;

    /** Slot index 0 to 127 back to "Empty". */
    void clearSlot (int index);
    /** The editor's scale: the popup's item height follows it. */
    void setTransform (juce::AffineTransform transform);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void handleAsyncUpdate() override;

    static constexpr int numSlots = 128;

private:
    juce::ValueTree getSlots() const;

    KvJuce_UPB_AlertManager& alertManager;
    KvJuce_UniversalPatchManager& patchManager;
    juce::AffineTransform transform;
    BrowserPopupMenu popup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_ProgramChangeList)
};
