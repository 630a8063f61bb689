#include "core/DataFolders.h"
#include "tests/gui/support/GuiContainer.h"

#include <gtest/gtest.h>

// The generator draws, encodes and packs the same bytes every run (the
// fixture wrote the first; this writes a second).
TEST (HeavyArt, TwoGeneratorRunsWriteTheSameContainer)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lyrn-art-" + juce::Uuid().toString());
    ASSERT_TRUE (lyrntest::GuiContainer::write (root));

    juce::MemoryBlock first, second;
    ASSERT_TRUE (lyrntest::GuiContainer::file().loadFileAsData (first));

    const auto previous = corvane::getDataRoot();
    corvane::setDataRoot (root);
    ASSERT_TRUE (juce::File (corvane::getGuiAssetContainerFile()).loadFileAsData (second));
    corvane::setDataRoot (previous);
    root.deleteRecursively();

    EXPECT_GT (first.getSize(), 1000000u);
    EXPECT_TRUE (first == second);
}
