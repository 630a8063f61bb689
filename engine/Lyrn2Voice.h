#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A voice of a layer: plays one note of one sound. */
class Lyrn2Voice : public juce::SynthesiserVoice
{
public:
    Lyrn2Voice (int layer, juce::AudioProcessorValueTreeState& parameterTree);

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;

private:
    const int layer;
    juce::AudioProcessorValueTreeState& parameters;
};
