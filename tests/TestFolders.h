/*
 * Makes each TempDataRoot a fresh, uniquely named temporary folder that serves as the data root
 * for its lifetime.
 */
#pragma once

#include "core/DataFolders.h"

#include "tests/support/MessagePump.h"

#include <juce_events/juce_events.h>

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
        // The previous root is restored before the folder is deleted, so the root never names a
        // removed folder.
        corvane::setDataRoot (previous);
        folder.deleteRecursively();
    }

    // Both paths are resolved when called, from whatever data root is set at that moment.
    juce::File commonFolder() const { return juce::File (corvane::getProductFolderPath (juce::File::commonApplicationDataDirectory)); }
    juce::File libraryFolder() const { return juce::File (corvane::getLegacyLibraryFolder()); }

    juce::File previous, folder;
};
} // namespace lyrntest
