#pragma once

#include "library/KvJuce_UniversalPatchManager.h"

class Lyrn2_BankManager;

/** The instrument's patch manager: patches carry the two layer instruments. */
class Lyrn2_PatchManager : public KvJuce_UniversalPatchManager
{
public:
    Lyrn2_PatchManager (juce::AudioProcessorValueTreeState& parameterTree,
                        juce::ValueTree& perInstanceSettings,
                        Lyrn2_BankManager& bankManager);
    ~Lyrn2_PatchManager() override;

private:
    juce::ValueTree& settings;
    Lyrn2_BankManager& banks;
};
