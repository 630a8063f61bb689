#pragma once

#include "core/DataFolders.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The message loop's single step (JUCE's Linux event loop).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace lyrntest
{
/** A fresh temporary folder that is also the data root, removed afterwards. */
struct TempDataRoot
{
    TempDataRoot()
        : previous (corvane::getDataRoot()),
          folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("lyrn-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
        corvane::setDataRoot (folder);
    }

    ~TempDataRoot()
    {
        corvane::setDataRoot (previous);
        folder.deleteRecursively();
    }

    juce::File commonFolder() const { return juce::File (corvane::getProductFolderPath (juce::File::commonApplicationDataDirectory)); }
    juce::File libraryFolder() const { return juce::File (corvane::getLegacyLibraryFolder()); }

    juce::File previous, folder;
};

/** Runs the message thread's queue until it is empty (call on the message thread). */
inline void pumpMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}
} // namespace lyrntest
