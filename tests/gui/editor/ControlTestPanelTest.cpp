// Every control of the instrument window together: the art each draws in
// each edit mode, and the learn labels drawn over them.

#include "core/MidiCCManager.h"
#include "tests/gui/ControlTestPanel.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

TEST (ControlTestPanel, EveryControlFindsItsImagesInEveryEditMode)
{
    lyrntest::ContainerAssets assets;
    Lyrn2AudioProcessor processor;
    lyrntest::ControlTestPanel panel (processor);

    for (int mode : { 0, 1, 2, 3, 0 })
    {
        SCOPED_TRACE (mode);
        processor.getPerInstanceSettings().setProperty ("EDIT_MODE", mode, nullptr);
        EXPECT_EQ (panel.knobSmall.getStripMode(), mode);
        EXPECT_EQ (panel.layerSync.getImageMode(), mode);
        lyrntest::ReferenceImages::snapshot (panel);
    }

    lyrntest::expectNoMissingAssets (assets.source);
}

// The whole panel as drawn, then while learning: unmapped controls read "--",
// the learn target is blue (one layer's half in that layer's colour), the
// other labels white.
TEST (ControlTestPanel, DrawsTheArtAndTheLearnLabels)
{
    lyrntest::ContainerAssets assets;
    Lyrn2AudioProcessor processor;
    lyrntest::ControlTestPanel panel (processor);
    auto& midi = processor.getMidiCCManager();
    panel.setMidiCCManager (midi);
    lyrntest::pumpMessages();

    const auto images = lyrntest::ReferenceImages::committed();
    EXPECT_TRUE (images.matches (lyrntest::ReferenceImages::snapshot (panel), "control-panel"));

    for (const auto& [id, cc] : { std::pair<const char*, int> { "LayerATune", 12 }, { "LayerBFilterCutoff", 127 },
                                  { "PhaserDepth", 7 }, { "PhaserState", 64 }, { "LayerALFOSync", 3 } })
        midi.tree.appendChild (juce::ValueTree ("MAPPING", { { "id", id }, { "cc", cc } }), nullptr);

    midi.setLearnTarget ("LayerBTune");
    midi.tree.setProperty ("learn", true, nullptr);
    EXPECT_TRUE (images.matches (lyrntest::ReferenceImages::snapshot (panel), "control-panel-learning"));

    midi.setLearnTarget ("PhaserDepth");
    EXPECT_TRUE (panel.fxKnob.getOverlay().isSelected());
    EXPECT_FALSE (panel.knobSmall.getOverlay (1).isSelected());
    midi.tree.setProperty ("learn", false, nullptr);
    lyrntest::expectNoMissingAssets (assets.source);
}
