#include "engine/Lyrn2Synthesiser.h"

#include "core/LayerParameterIDs.h"
#include "engine/Lyrn2Voice.h"

Lyrn2Synthesiser::Lyrn2Synthesiser (int layerIndex, juce::AudioProcessorValueTreeState& parameterTree,
                                    juce::ValueTree& perInstanceSettings, kvl::TimeInfo& timeInfo,
                                    Lyrn2_BankManager& bankManager)
    : layer (layerIndex), parameters (parameterTree), settings (perInstanceSettings), time (timeInfo), banks (bankManager)
{
}

Lyrn2Synthesiser::~Lyrn2Synthesiser() = default;

void Lyrn2Synthesiser::addLayerVoice (Lyrn2Voice* voice) { addVoice (voice); }
void Lyrn2Synthesiser::collectSoundsAndVoices() {}

bool Lyrn2Synthesiser::isLfoSynchronised() const
{
    if (auto* p = parameters.getRawParameterValue (layerParameterIDs[layer][LayerParam::LFOSync]))
        return p->load() != 0.0f;

    return false;
}
