#pragma once

#include "core/Lyrn2AudioProcessor.h"
#include "tools/SampleFiles.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <vector>

namespace lyrntest
{
/** Plays a short phrase through the processor and measures it, so that a
    test can tell that an edit on the GUI reached the sound. Message thread. */
struct PhraseRender
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    /** Tones in place of the factory banks on both layers, handed over as the loader does. */
    static void loadTones (Lyrn2AudioProcessor& processor)
    {
        processor.prepareToPlay (sampleRate, blockSize);

        // The factory patch's loads must not replace the tones afterwards. The
        // bound allows for a 2-core machine whose cores are all busy.
        for (int i = 0; i < 12000 && processor.getBankManager().getNumPendingJobs() > 0; ++i)
            juce::Thread::sleep (5);

        for (int layer = 0; layer < 2; ++layer)
        {
            juce::OwnedArray<juce::MemoryBlock> samples;

            for (int note = 48; note <= 96; ++note)
                samples.add (new juce::MemoryBlock (lyrn::makeTone (note)));

            processor.getLayerSynthesiser (layer).loadLayerSamples (samples);
        }
    }

    /** Three strokes of a MIDI note (middle C unless told), each held for 15
        blocks of 20, the left and right channels summed. */
    static std::vector<float> render (Lyrn2AudioProcessor& processor, int midiNote = 60)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> mono;

        for (int i = 0; i < 60; ++i)
        {
            midi.clear();

            if (i % 20 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, midiNote, (juce::uint8) 110), 0);
            if (i % 20 == 15)
                midi.addEvent (juce::MidiMessage::noteOff (1, midiNote), 0);

            block.clear();
            processor.processBlock (block, midi);

            for (int s = 0; s < blockSize; ++s)
                mono.push_back (0.5f * (block.getSample (0, s) + block.getSample (1, s)));
        }

        return mono;
    }

    /** Renders silence until the tails of earlier notes have died away
        (a block's peak below -100 dBFS), at most a minute of audio. */
    static void settle (Lyrn2AudioProcessor& processor)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer none;

        for (int i = 0; i < (int) (60.0 * sampleRate) / blockSize; ++i)
        {
            block.clear();
            processor.processBlock (block, none);

            if (block.getMagnitude (0, blockSize) < 1.0e-5f)
                return;
        }
    }

    static double rms (const std::vector<float>& x)
    {
        double sum = 0.0;

        for (auto s : x)
            sum += (double) s * s;

        return x.empty() ? 0.0 : std::sqrt (sum / (double) x.size());
    }

    /** Energy in octave bands from 62.5 Hz up, summed over 4096-sample frames. */
    static constexpr int numBands = 9;
    static std::array<double, numBands> octaveBands (const std::vector<float>& x)
    {
        constexpr int order = 12, n = 1 << order;
        juce::dsp::FFT fft (order);
        std::array<double, numBands> bands {};
        std::vector<float> frame (2 * n);

        for (size_t start = 0; start + n <= x.size(); start += n)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);
            std::copy (x.begin() + (long) start, x.begin() + (long) (start + n), frame.begin());
            fft.performFrequencyOnlyForwardTransform (frame.data());

            for (int k = 1; k < n / 2; ++k)
            {
                const auto hz = k * sampleRate / n;
                const auto band = (int) std::floor (std::log2 (hz / 62.5));

                if (band >= 0 && band < numBands)
                    bands[(size_t) band] += (double) frame[(size_t) k] * frame[(size_t) k];
            }
        }

        return bands;
    }

    /** The largest change, in dB, of a band that holds at least a thousandth
        of the louder rendering's energy. */
    static double largestBandChange (const std::vector<float>& before, const std::vector<float>& after)
    {
        const auto a = octaveBands (before), b = octaveBands (after);
        double total = 0.0;

        for (int i = 0; i < numBands; ++i)
            total = juce::jmax (total, a[(size_t) i], b[(size_t) i]);

        double largest = 0.0;

        for (int i = 0; i < numBands; ++i)
            if (juce::jmax (a[(size_t) i], b[(size_t) i]) > 1.0e-3 * total)
                largest = juce::jmax (largest, std::abs (10.0 * std::log10 ((b[(size_t) i] + 1.0e-30) / (a[(size_t) i] + 1.0e-30))));

        return largest;
    }
};
} // namespace lyrntest
