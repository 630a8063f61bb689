#pragma once

#include "browser/KvJuce_UPB_QuickSaveCheck.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class KvJuce_UniversalPatchManager;
class KvJuce_UPB_AlertManager;

/** Quick save (the current patch over its own file) and the favourite flag of
    a library entry, for the browser shell, the bottom bar and the header.

    Quick save runs KvJuce_UPB_QuickSaveCheck and shows its warning or its
    question over the shell, then saves through `save` over the current
    patch's own file (its name need not be the patch's). What a question
    saves, and where, is taken when it is asked: a patch loaded before the
    answer changes neither. A failed save has been reported by the patch
    manager: nothing more is shown.

    The favourite is written by the patch manager; when it changed a file,
    onFavouriteWritten lets the shell update its own trees. Message thread only. */
class KvJuce_UPB_QuickSave
{
public:
    KvJuce_UPB_QuickSave (KvJuce_UniversalPatchManager& patchManager, KvJuce_UPB_AlertManager& alertManager);
    ~KvJuce_UPB_QuickSave();

    /** saveInput is the save panel's state ("IVT_State"). */
    void quickSave (const juce::ValueTree& saveInput);
    /** True when the flag was written to the entry's file and the library. */
    bool setFavourite (bool favourite, const juce::ValueTree& entry);

    /** The shell's save of a patch into a file; false when it failed. */
    std::function<bool (const juce::ValueTree& patch, const juce::File& file)> save;
    /** A favourite flag now in the patch's file and the library: the patch's name and the flag. */
    std::function<void (const juce::String& name, bool favourite)> onFavouriteWritten;

private:
    /** The patch to write and the file it goes to. */
    struct TakenSave
    {
        juce::ValueTree patch;
        juce::File file;
    };

    KvJuce_UPB_QuickSaveCheck::Outcome check (const juce::ValueTree& saveInput, bool alertOpen, bool ask);
    TakenSave takeSave (const juce::ValueTree& saveInput);
    void write (const TakenSave& taken);
    void answered (int button, const TakenSave& taken);
    juce::ValueTree confirmationState();

    KvJuce_UniversalPatchManager& patchManager;
    KvJuce_UPB_AlertManager& alertManager;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KvJuce_UPB_QuickSave)
    JUCE_DECLARE_NON_COPYABLE (KvJuce_UPB_QuickSave)
};
