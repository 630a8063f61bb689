#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "tests/support/TestEnvironment.h"
#include "tools/StartedMark.h"

int main (int argc, char** argv)
{
    content::markStarted();

    // The plug-ins read and write their data folders: point them (through the
    // environment, as they are separate binaries) at a temporary root.
    // ctest runs each test in a process of its own, several at once: each
    // gets a folder no other can pick.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lyrn-plugin-tests-" + juce::Uuid().toString());
    lyrntest::setEnvironment ("LYRN_DATA_ROOT", root.getFullPathName());

    // Hosting needs a message manager; the main thread is its message thread.
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    root.deleteRecursively();
    return result;
}
