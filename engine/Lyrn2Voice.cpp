#include "engine/Lyrn2Voice.h"

Lyrn2Voice::Lyrn2Voice (int layerIndex, juce::AudioProcessorValueTreeState& parameterTree)
    : layer (layerIndex), parameters (parameterTree)
{
}

bool Lyrn2Voice::canPlaySound (juce::SynthesiserSound*) { return false; }
void Lyrn2Voice::startNote (int, float, juce::SynthesiserSound*, int) {}
void Lyrn2Voice::stopNote (float, bool) { clearCurrentNote(); }
void Lyrn2Voice::pitchWheelMoved (int) {}
void Lyrn2Voice::controllerMoved (int, int) {}
void Lyrn2Voice::renderNextBlock (juce::AudioBuffer<float>&, int, int) {}
