#include "browser/gui/KvJuce_UPB_QuickSave.h"

KvJuce_UPB_QuickSave::KvJuce_UPB_QuickSave (KvJuce_UniversalPatchManager& patches, KvJuce_UPB_AlertManager& alerts)
    : patchManager (patches), alertManager (alerts)
{
}

void KvJuce_UPB_QuickSave::quickSave (juce::ValueTree&) {}

void KvJuce_UPB_QuickSave::setFavourite (bool, juce::ValueTree&) {}
