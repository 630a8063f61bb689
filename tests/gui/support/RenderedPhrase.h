#pragma once

#include "core/Lyrn2AudioProcessor.h"
#include "tools/SampleFiles.h"

#include <cmath>

namespace lyrntest
{
/** Sound from the processor with no audio device: tones stand in for the
    banks, and a short phrase is rendered on this thread and measured. */
struct RenderedPhrase
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    /** Prepares the processor and hands both layers a tone per sampled note,
        as the loader does, once the loads pending from start-up are done. */
    static void loadTones (Lyrn2AudioProcessor& processor)
    {
        processor.prepareToPlay (sampleRate, blockSize);

        for (int i = 0; i < 1000 && processor.getBankManager().getNumPendingJobs() > 0; ++i)
            juce::Thread::sleep (5);

        for (int layer = 0; layer < 2; ++layer)
        {
            juce::OwnedArray<juce::MemoryBlock> samples;

            for (int note = 48; note <= 96; ++note)
                samples.add (new juce::MemoryBlock (lyrn::makeTone (note)));

            processor.getLayerSynthesiser (layer).loadLayerSamples (samples);
        }
    }

    /** Renders silence until the tails of earlier notes have died away
        (a block's peak below -100 dBFS), at most a minute of audio. */
    static void settle (Lyrn2AudioProcessor& processor)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer none;

        for (int i = 0; i < (int) (60.0 * sampleRate) / blockSize; ++i)
        {
            processor.processBlock (block, none);

            if (block.getMagnitude (0, blockSize) < 1.0e-5f)
                return;
        }
    }

    /** The RMS over both channels of three strokes of a MIDI note. */
    static double rms (Lyrn2AudioProcessor& processor, int midiNote = 60)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        double sum = 0.0;
        int n = 0;

        for (int i = 0; i < 60; ++i)
        {
            midi.clear();

            if (i % 20 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, midiNote, (juce::uint8) 110), 0);
            if (i % 20 == 15)
                midi.addEvent (juce::MidiMessage::noteOff (1, midiNote), 0);

            processor.processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < blockSize; ++s)
                    sum += (double) block.getSample (ch, s) * block.getSample (ch, s), ++n;
        }

        return std::sqrt (sum / n);
    }
};
} // namespace lyrntest
