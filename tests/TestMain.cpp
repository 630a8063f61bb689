#include <gtest/gtest.h>

#include "core/DataFolders.h"
#include "tests/support/DataRootPerTest.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // No test reads or writes the user's real data folders.
    const auto root = lyrntest::DataRootPerTest::install ("lyrn-tests-");
    const auto result = RUN_ALL_TESTS();
    root.deleteRecursively();
    return result;
}
