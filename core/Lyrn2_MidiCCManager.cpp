#include "core/Lyrn2_MidiCCManager.h"

Lyrn2_MidiCCManager::Lyrn2_MidiCCManager (juce::AudioProcessorValueTreeState& parameterTree,
                                          std::function<juce::File()> propsFileProvider,
                                          const juce::String& defaultLearnTarget)
    : parameters (parameterTree), getPropsFile (std::move (propsFileProvider)), learnTarget (defaultLearnTarget)
{
}

Lyrn2_MidiCCManager::~Lyrn2_MidiCCManager() = default;

void Lyrn2_MidiCCManager::addAction (const juce::String& actionID, Action action)
{
    actions.emplace_back (actionID, std::move (action));
}

void Lyrn2_MidiCCManager::processMidiBuffer (const juce::MidiBuffer&) {}

void Lyrn2_MidiCCManager::resetCollector (double) {}
