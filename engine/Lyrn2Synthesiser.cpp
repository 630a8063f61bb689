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

void Lyrn2Synthesiser::prepare (double sampleRate)
{
    setCurrentPlaybackSampleRate (sampleRate);
}

void Lyrn2Synthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    juce::Synthesiser::handleMidiEvent (message);
}

void Lyrn2Synthesiser::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    juce::Synthesiser::renderVoices (buffer, startSample, numSamples);
}

bool Lyrn2Synthesiser::isAnyKeyDown() const
{
    for (auto* voice : voices)
        if (voice->isKeyDown())
            return true;

    return false;
}

void Lyrn2Synthesiser::setLfoPhase (double)
{
    ++lfoPhaseResets;
}
