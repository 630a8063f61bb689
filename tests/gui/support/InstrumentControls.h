#pragma once

#include "core/Lyrn2AudioProcessor.h"
#include "gui_lib/ParameterWriter.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/MissingAssets.h"

#include <gtest/gtest.h>

namespace lyrntest
{
/** A fixture for controls on the instrument's own parameters: a processor,
    a panel to put controls on, the fixture container's images; every image a
    control asks for and does not get fails the test. */
struct InstrumentControls : ::testing::Test
{
    ContainerAssets assets;
    Lyrn2AudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.getValueTreeState();
    juce::ValueTree settings = processor.getPerInstanceSettings();
    juce::Component panel;

    ~InstrumentControls() override { expectNoMissingAssets (assets.source); }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree.getParameter (id); }

    /** A parameter's value in its own units. */
    float value (const juce::String& id) { return corvane::gui::ParameterWriter::currentValue (parameter (id)); }

    /** Sets a parameter in its own units, as a host does. */
    void set (const juce::String& id, float v)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (v));
    }

    void setEditMode (int mode) { settings.setProperty ("EDIT_MODE", mode, nullptr); }
};
} // namespace lyrntest
