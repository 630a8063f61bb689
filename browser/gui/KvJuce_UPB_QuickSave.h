#pragma once

#include <juce_data_structures/juce_data_structures.h>

class KvJuce_UniversalPatchManager;
class KvJuce_UPB_AlertManager;

/** Quick save (the current patch over its own file) and the favourite flag of
    a library entry, for the browser shell, the bottom bar and the header.

    Stand-in: both do nothing yet; the saving work completes them in place.
    Message thread only. */
class KvJuce_UPB_QuickSave
{
public:
    KvJuce_UPB_QuickSave (KvJuce_UniversalPatchManager& patchManager, KvJuce_UPB_AlertManager& alertManager);

    /** saveInput is the save panel's state ("IVT_State"). */
    void quickSave (juce::ValueTree& saveInput);
    void setFavourite (bool favourite, juce::ValueTree& entry);

private:
    KvJuce_UniversalPatchManager& patchManager;
    KvJuce_UPB_AlertManager& alertManager;
};
