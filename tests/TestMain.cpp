#include <gtest/gtest.h>

#include "core/DataFolders.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // No test reads or writes the user's real data folders.
    // ctest runs test processes side by side: a unique name, not the first free one.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lyrn-tests-" + juce::Uuid().toString());
    corvane::setDataRoot (root);

    // A message manager for the whole run, as every host has, the main thread its
    // message thread: a timer started while none existed would never tick, even
    // after a later test created one.
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    root.deleteRecursively();
    return result;
}
