#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Lyrn2_BankManager;

/** Holds one copied layer: the normalised values of its 42 parameters ("P0" to
    "P41") and, when asked, a copy of the layer's selected bank. Pasting sets
    either layer from it, as often as wanted. Message thread only; not saved. */
class LayerStateStore
{
public:
    LayerStateStore (juce::AudioProcessorValueTreeState& parameterTree, Lyrn2_BankManager& bankManager);

    /** Replaces the store with layer's parameters (0 = A, 1 = B) and, with
        withBank, its selected bank when it has one. */
    void copyLayer (int layer, bool withBank);

    /** Sets layer's parameters from the store and selects the stored bank for
        it; nothing before the first copy. */
    void pasteLayer (int layer);

    bool isEmpty() const { return store.getNumProperties() == 0; }

    juce::ValueTree& getStore() noexcept { return store; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    Lyrn2_BankManager& banks;
    juce::ValueTree store { "STORED_LAYER_STATE" };
};
