#pragma once

#include "core/MidiKeyboardState.h"

#include <vector>

namespace lyrntest
{
/** A keyboard state that records every note the keyboards play through its
    virtual noteOn and noteOff, as "on 1:72 v1" and "off 1:72". */
struct RecordingKeyboardState : corvane::MidiKeyboardState
{
    void noteOn (int channel, int note, float velocity) override
    {
        played.push_back ("on " + juce::String (channel) + ":" + juce::String (note) + " v" + juce::String (velocity, 2));
        corvane::MidiKeyboardState::noteOn (channel, note, velocity);
    }

    void noteOff (int channel, int note, float velocity) override
    {
        played.push_back ("off " + juce::String (channel) + ":" + juce::String (note));
        corvane::MidiKeyboardState::noteOff (channel, note, velocity);
    }

    std::vector<juce::String> played;
};
} // namespace lyrntest
