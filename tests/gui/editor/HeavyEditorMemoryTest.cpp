// Resident memory across many editor openings on one instance: what the
// first close leaves (caches of fonts and of JUCE's statics) may stay, but
// later cycles must not add to it. Release builds only: the sanitizers'
// shadow memory and quarantine would swamp the figure.

#include "core/GuiAssetSource.h"
#include "core/Lyrn2AudioProcessor.h"
#include "editor/Lyrn2AudioProcessorEditor.h"
#include "editor/Lyrn2_GUI.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
juce::int64 residentBytes()
{
    // The image cache keeps decoded images for a while after their last
    // user; expire it, and hand freed heap pages back, before reading.
    juce::ImageCache::releaseUnusedImages();
    lyrntest::trimHeap();
    return (juce::int64) lyrntest::residentBytes();
}
} // namespace

TEST (HeavyEditorMemory, LaterClosesLeaveNoMoreResidentThanTheFirst)
{
    GuiAssetSource assets (lyrntest::GuiContainer::file().getFullPathName());
    GuiAssetSource::ScopedInstance scopedAssets (assets);
    Lyrn2AudioProcessor processor;
    auto& settings = processor.getPerInstanceSettings();
    juce::int64 afterFirst = 0, afterLast = 0, open = 0;
    constexpr int cycles = 10;

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        {
            Lyrn2AudioProcessorEditor editor (processor);
            editor.setVisible (true);
            // Both browsers shown in turn, each drawn once.
            settings.setProperty ("isBrowserVisible", cycle % 2 == 0, nullptr);
            settings.setProperty ("BankBrowserVisible", cycle % 2 == 0 ? 0 : 1 + cycle % 4 / 2, nullptr);
            lyrntest::pumpMessages();
            editor.createComponentSnapshot (editor.getLocalBounds());

            if (cycle == 0)
                open = residentBytes();
        }

        lyrntest::pumpMessages();

        if (cycle == 0)
            afterFirst = residentBytes();
        else if (cycle == cycles - 1)
            afterLast = residentBytes();
    }

    const auto mb = [] (juce::int64 bytes) { return juce::String ((double) bytes / (1024.0 * 1024.0), 1) + " MB"; };
    std::cout << "resident: editor open " << mb (open) << ", after the first close " << mb (afterFirst)
              << ", after close " << cycles << " " << mb (afterLast) << std::endl;
    EXPECT_LT (afterLast - afterFirst, 10 * 1024 * 1024);
}
