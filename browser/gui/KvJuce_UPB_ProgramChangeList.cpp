#include "browser/gui/KvJuce_UPB_ProgramChangeList.h"

#include "browser/gui/KvJuce_UPB_List.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "library/KvJuce_UniversalPatchManager.h"

KvJuce_UPB_ProgramChangeList::KvJuce_UPB_ProgramChangeList (KvJuce_UPB_AlertManager& alerts, KvJuce_UniversalPatchManager& patches)
    : juce::ListBox ("ProgramChange"), alertManager (alerts), patchManager (patches)
{
    setModel (this);
    setRowHeight (KvJuce_UPB_List::scaledRowHeight());
}

KvJuce_UPB_ProgramChangeList::~KvJuce_UPB_ProgramChangeList()
{
    cancelPendingUpdate();
    setModel (nullptr);
}

juce::ValueTree KvJuce_UPB_ProgramChangeList::getSlots() const
{
    return patchManager.getUPBProps()->getChildWithName ("ProgChangeSlots");
}

void KvJuce_UPB_ProgramChangeList::clearSlot (int index)
{
    auto slot = getSlots().getChild (index);

    if (slot.isValid())
    {
        slot.setProperty ("assigned_patch", "Empty", nullptr);
        slot.setProperty ("path", "", nullptr);
    }
}

void KvJuce_UPB_ProgramChangeList::setTransform (juce::AffineTransform t)
{
    transform = t;
    popup.itemHeight = (50.0f * t.mat10 + 50.0f * t.mat11 + t.mat12) * browserFontScale;
}

int KvJuce_UPB_ProgramChangeList::getNumRows()
{
    return juce::jmin (numSlots, getSlots().getNumChildren());
}

void KvJuce_UPB_ProgramChangeList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lf->drawProgramChangeRow (row, g, width, height, getSlots().getChild (row)["assigned_patch"].toString(),
                                  "Slot" + juce::String (row + 1), selected);
}

void KvJuce_UPB_ProgramChangeList::handleAsyncUpdate()
{
    setRowHeight (KvJuce_UPB_List::scaledRowHeight());
    updateContent();
    repaint();
}
