#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Lyrn2_BankManager;

/** Copies a layer's parameters (and optionally its bank) and pastes them onto a layer. */
class LayerStateStore
{
public:
    LayerStateStore (juce::AudioProcessorValueTreeState& parameterTree, Lyrn2_BankManager& bankManager);

    juce::ValueTree& getStore() noexcept { return store; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    Lyrn2_BankManager& banks;
    juce::ValueTree store { "STORED_LAYER_STATE" };
};
