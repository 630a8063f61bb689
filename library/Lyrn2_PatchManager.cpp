#include "library/Lyrn2_PatchManager.h"

Lyrn2_PatchManager::Lyrn2_PatchManager (juce::AudioProcessorValueTreeState& parameterTree,
                                        juce::ValueTree& perInstanceSettings,
                                        Lyrn2_BankManager& bankManager)
    : KvJuce_UniversalPatchManager (parameterTree), settings (perInstanceSettings), banks (bankManager)
{
}

Lyrn2_PatchManager::~Lyrn2_PatchManager() = default;
