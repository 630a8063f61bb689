#include <gtest/gtest.h>

#include "core/DataFolders.h"
#include "tests/support/DataRootPerTest.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // No test reads or writes the user's real data folders.
    // ctest runs test processes side by side: a unique name, not the first free one.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lyrn-tests-" + juce::Uuid().toString());
    corvane::setDataRoot (root);
    testing::UnitTest::GetInstance()->listeners().Append (new lyrntest::DataRootPerTest (root));
    const auto result = RUN_ALL_TESTS();
    root.deleteRecursively();
    return result;
}
