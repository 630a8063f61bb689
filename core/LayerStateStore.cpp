#include "core/LayerStateStore.h"

LayerStateStore::LayerStateStore (juce::AudioProcessorValueTreeState& parameterTree, Lyrn2_BankManager& bankManager)
    : parameters (parameterTree), banks (bankManager)
{
}
