#pragma once

#include "library/KvJuce_UniversalPatchManager.h"

class Lyrn2_BankManager;

/** The instrument's patch manager: patches carry the two layer instruments,
    effect locks keep their effects' parameters, and every file load starts
    from the defaults and ends any layer solo. */
class Lyrn2_PatchManager : public KvJuce_UniversalPatchManager
{
public:
    Lyrn2_PatchManager (juce::AudioProcessorValueTreeState& parameterTree,
                        juce::ValueTree& perInstanceSettings,
                        Lyrn2_BankManager& bankManager);
    ~Lyrn2_PatchManager() override;

    juce::ValueTree getParameterData() override;
    void applyParameterValues (const juce::ValueTree& parameterData) override;
    void loadPatchFile (const juce::String& path) override;

    /** Sets every parameter the patch does not list (and is not blocked) to
        its default, and "SOLO_MODE" to -1. */
    void resetMissingParameters (const juce::ValueTree& patch);

    /** A ".dorn" or ".aupreset" file in the earlier product's preset format. */
    static bool isLegacyCandidate (juce::File file);

    Lyrn2_BankManager& getBankManager() noexcept { return banks; }

private:
    juce::ValueTree& settings;
    Lyrn2_BankManager& banks;
};
