// The validation suite: generated content in a temporary data root that both
// the in-process instrument and the loaded plug-ins read.

#include "core/DataFolders.h"
#include "tools/ContentGenerator.h"
#include "tests/support/TestEnvironment.h"
#include "tools/StartedMark.h"
#include "validation/ValidationSupport.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    content::markStarted();

    // Hosting needs a message manager; the main thread is its message thread.
    juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);

    if (testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    // ctest runs each test in a process of its own, several at once: each gets
    // a folder no other can pick.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("lyrn-validation-" + juce::Uuid().toString());
    auto options = lyrn::validation::contentOptions();
    options.resources = false; // no editor opens here
    juce::StringArray written;

    if (! content::ContentGenerator::generateAll (root, options, written))
    {
        std::fprintf (stderr, "cannot generate content under %s\n", root.getFullPathName().toRawUTF8());
        return 1;
    }

    // Each plug-in reads the variable once, when it first needs a folder.
    lyrntest::setEnvironment (corvane::dataRootVariable, root.getFullPathName());
    corvane::setDataRoot (root);

    const auto result = RUN_ALL_TESTS();
    root.deleteRecursively();
    return result;
}
