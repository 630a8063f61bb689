#include "editor/Lyrn2_PluginFooterComponent.h"

Lyrn2_PluginFooterComponent::Lyrn2_PluginFooterComponent (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree)
{
}

void Lyrn2_PluginFooterComponent::setPerInstanceSettingsTree (juce::ValueTree& perInstanceSettings)
{
    settings = perInstanceSettings;
}

void Lyrn2_PluginFooterComponent::setMidiCCManager (corvane::MidiCCManager& manager)
{
    midiCCManager = &manager;
}

void Lyrn2_PluginFooterComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e2527));
}
