// The GUI tests. The main thread is the message thread; every test gets a
// data root of its own. With --write-container <root> the executable instead
// writes the resource container below that root (ctest's fixture) and ends;
// with --dump-glyphs <file> it writes what its typefaces give for each letter
// (for the test that compares the Windows build's with the Linux build's).

#include "core/DataFolders.h"
#include "tests/gui/support/GlyphDump.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/support/DataRootPerTest.h"
#include "tools/StartedMark.h"
#include "tools/HostProcess.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    content::markStarted();

    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    lyrnhost::prepareDisplay();

    if (argc == 3 && juce::String (argv[1]) == "--write-container")
        return lyrntest::GuiContainer::write (juce::File (juce::String::fromUTF8 (argv[2]))) ? 0 : 1;

    if (argc == 3 && juce::String (argv[1]) == "--dump-glyphs")
        return juce::File (juce::String::fromUTF8 (argv[2]))
                       .replaceWithText (lyrntest::GlyphDump::toText (lyrntest::GlyphDump::ofThisBuild()))
                   ? 0 : 1;

    const auto root = lyrntest::DataRootPerTest::install ("lyrn-gui-tests-");
    testing::UnitTest::GetInstance()->listeners().Append (new lyrntest::ForgetMissingAssetsPerTest());
    const auto result = RUN_ALL_TESTS();
    root.deleteRecursively();
    return result;
}
