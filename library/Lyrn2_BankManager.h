#pragma once

#include "library/KvJuce_UniversalPatchManager.h"

#include <juce_data_structures/juce_data_structures.h>

/** Lists the installed sample banks and loads a layer's instrument in the background. */
class Lyrn2_BankManager : public KvJuce_UniversalPatchManager::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void bankLoadStarted (Lyrn2_BankManager*) {}
        virtual void onLoadError (Lyrn2_BankManager*) {}
        virtual void layerBankLoaded (Lyrn2_BankManager*, int /*layer*/) {}
        virtual void bankLibraryChanged() {}
        virtual void bankLoadsFinished (Lyrn2_BankManager*) {}
    };

    Lyrn2_BankManager (juce::StringArray directoryList, juce::UndoManager& undoManager);
    ~Lyrn2_BankManager() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    static juce::StringArray loadGlobalDirectoryList();

    /** The layer's sample files, one block per root note in root order (null for a
        missing entry). A synthesiser reads its own layer's list in layerBankLoaded,
        then deletes the blocks and empties it. */
    juce::OwnedArray<juce::MemoryBlock>& getLayerSamples (int layer) noexcept { return layerSamples[layer == 0 ? 0 : 1]; }

private:
    juce::OwnedArray<juce::MemoryBlock> layerSamples[2];
    juce::UndoManager& undo;
    juce::StringArray directories;
    juce::Array<Listener*> listeners;
};
