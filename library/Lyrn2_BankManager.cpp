#include "library/Lyrn2_BankManager.h"

Lyrn2_BankManager::Lyrn2_BankManager (juce::StringArray directoryList, juce::UndoManager& undoManager)
    : undo (undoManager), directories (std::move (directoryList))
{
}

Lyrn2_BankManager::~Lyrn2_BankManager() = default;

void Lyrn2_BankManager::addListener (Listener* listener)    { listeners.addIfNotAlreadyThere (listener); }
void Lyrn2_BankManager::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

juce::StringArray Lyrn2_BankManager::loadGlobalDirectoryList() { return {}; }
