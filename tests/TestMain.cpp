#include <gtest/gtest.h>

#include "core/DataFolders.h"
#include "tests/support/DataRootPerTest.h"
#include "tools/StartedMark.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    content::markStarted();

    testing::InitGoogleTest (&argc, argv);

    // No test reads or writes the user's real data folders.
    const auto root = lyrntest::DataRootPerTest::install ("lyrn-tests-");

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
