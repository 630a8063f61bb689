/*
 * Binds the shared frame template to this instrument's header and footer types. The frame gets the
 * two bar sizes from getHeaderHeight and getFooterHeight, which return the constants below.
 */
#pragma once

#include "editor/Lyrn2_PluginFooterComponent.h"
#include "editor/Lyrn2_PluginHeaderComponent.h"
#include "gui_lib/PluginFrameComponent.h"

/** The instrument's frame: an 83 px header and a 45 px footer. */
class Lyrn2_PluginFrameComponent : public corvane::gui::PluginFrameComponent<Lyrn2_PluginHeaderComponent, Lyrn2_PluginFooterComponent>
{
public:
    explicit Lyrn2_PluginFrameComponent (juce::AudioProcessorValueTreeState& parameters);

    int getHeaderHeight() const override;
    int getFooterHeight() const override;

    static constexpr int headerHeight = 83;
    static constexpr int footerHeight = 45;
};
