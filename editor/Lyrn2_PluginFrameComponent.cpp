/*
 * Gives the shared frame this instrument's header and footer heights, taken from the constants
 * declared in the class.
 */
#include "editor/Lyrn2_PluginFrameComponent.h"

Lyrn2_PluginFrameComponent::Lyrn2_PluginFrameComponent (juce::AudioProcessorValueTreeState& parameters)
    : PluginFrameComponent (parameters)
{
}

int Lyrn2_PluginFrameComponent::getHeaderHeight() const { return headerHeight; }
int Lyrn2_PluginFrameComponent::getFooterHeight() const { return footerHeight; }
