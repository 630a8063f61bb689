#pragma once

#include <juce_core/juce_core.h>

namespace lyrntest
{
/** The resource container the GUI tests read. ctest's fixture GuiContainer
    writes it once per test run (lyrn_gui_tests --write-container <root>)
    where it would be installed below a data root of its own, and hands that
    root to the tests as LYRN_GUI_TEST_DATA_ROOT. Run without ctest, the tests
    write one into a temporary folder on first use. */
class GuiContainer
{
public:
    /** Writes the container, as installed, below dataRoot. */
    static bool write (const juce::File& dataRoot);

    /** The container to read. */
    static juce::File file();

    static constexpr const char* dataRootVariable = "LYRN_GUI_TEST_DATA_ROOT";

private:
    static juce::File fileBelow (const juce::File& dataRoot);
};
} // namespace lyrntest
