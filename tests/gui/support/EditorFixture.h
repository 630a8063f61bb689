#pragma once

#include "core/GuiAssetSource.h"
#include "core/Lyrn2AudioProcessor.h"
#include "editor/Lyrn2AudioProcessorEditor.h"
#include "tests/gui/support/GuiContainer.h"

#include <gtest/gtest.h>

#include <memory>

namespace lyrntest
{
/** A processor in the test's own data root, with the widgets' images read
    from the fixture's resource container (or from none, for the
    missing-resource tests). Message thread. */
class EditorFixture : public ::testing::Test
{
protected:
    explicit EditorFixture (bool withContainer = true)
        : assets (withContainer ? GuiContainer::file().getFullPathName() : juce::String()),
          scopedAssets (assets)
    {
    }

    /** A new editor on the processor, as the host's createEditor gives it. */
    std::unique_ptr<Lyrn2AudioProcessorEditor> openEditor()
    {
        return std::make_unique<Lyrn2AudioProcessorEditor> (*processor);
    }

    juce::ValueTree& user()     { return *processor->getUserSettings(); }
    juce::ValueTree& settings() { return processor->getPerInstanceSettings(); }

    static Lyrn2_GUI& guiOf (Lyrn2AudioProcessorEditor& editor) { return editor.getContainer().getGUI(); }

    GuiAssetSource assets;
    GuiAssetSource::ScopedInstance scopedAssets;
    std::unique_ptr<Lyrn2AudioProcessor> processor = std::make_unique<Lyrn2AudioProcessor>();
};
} // namespace lyrntest
