#pragma once

#include "core/LayerParameterIDs.h"
#include "core/Lyrn2AudioProcessor.h"
#include "engine/Lyrn2Sound.h"
#include "engine/Lyrn2Synthesiser.h"
#include "engine/Lyrn2Voice.h"

#include <vector>

namespace lyrntest
{
/** Layer A of a prepared instrument, driven directly: events, sub-blocks of 64
    samples, samples handed over as the bank loader does. */
struct LayerRig
{
    explicit LayerRig (double rate = 48000.0) { processor.prepareToPlay (rate, 512); }

    /** A layer parameter by suffix index, or a global one by ID, in its own units. */
    void set (int layerParam, float value) { set (layerParameterIDs[0][layerParam], value); }

    void set (const juce::String& id, float value)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    /** Sounds 48 + i get images[i]; the others are emptied. */
    void load (std::vector<juce::MemoryBlock> images)
    {
        juce::OwnedArray<juce::MemoryBlock> list;

        for (auto& image : images)
            list.add (new juce::MemoryBlock (std::move (image)));

        synth.loadLayerSamples (list);
    }

    /** The same image for every root note. */
    void loadEverywhere (const juce::MemoryBlock& image)
    {
        load (std::vector<juce::MemoryBlock> (49, image));
    }

    void midi (const juce::MidiMessage& m) { synth.handleMidiEvent (m); }
    void noteOn (int note, float velocity = 1.0f, int channel = 1) { midi (juce::MidiMessage::noteOn (channel, note, velocity)); }
    void noteOff (int note, int channel = 1) { midi (juce::MidiMessage::noteOff (channel, note)); }

    /** Renders numSamples in sub-blocks of up to 64 and keeps the output. */
    void render (int numSamples)
    {
        left.clear();
        right.clear();

        for (int done = 0; done < numSamples; done += 64)
        {
            const int n = juce::jmin (64, numSamples - done);
            out.clear();
            synth.renderVoices (out, 0, n);

            for (int i = 0; i < n; ++i)
            {
                left.push_back (out.getSample (0, i));
                right.push_back (out.getSample (1, i));
            }
        }
    }

    Lyrn2Voice* voicePlaying (int note) const
    {
        for (auto* v : synth.getLayerVoices())
            if (v->isVoiceActive() && v->getCurrentlyPlayingNote() == note)
                return v;

        return nullptr;
    }

    int activeVoices() const
    {
        int n = 0;

        for (auto* v : synth.getLayerVoices())
            n += v->isVoiceActive() ? 1 : 0;

        return n;
    }

    Lyrn2AudioProcessor processor;
    Lyrn2Synthesiser& synth = processor.getLayerSynthesiser (0);
    juce::AudioBuffer<float> out { 2, 64 };
    std::vector<float> left, right;
};
} // namespace lyrntest
