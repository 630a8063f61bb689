#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <vector>

namespace lyrn::validation
{
/** A MIDI event at an absolute sample position. */
struct TimedEvent
{
    int position;
    juce::MidiMessage message;
};

using Phrase = std::vector<TimedEvent>;

/** Three overlapping four-note chords with pedal, bend and pressure; every
    event lies on the 64-sample grid, starting at firstSample. */
inline Phrase makePhrase (int firstSample, int chordSpacing, int holdSamples)
{
    Phrase phrase;
    const int chords[][4] { { 48, 55, 60, 64 }, { 45, 52, 57, 60 }, { 53, 57, 60, 65 } };
    auto grid = [] (int p) { return p / 64 * 64; };

    for (int c = 0; c < 3; ++c)
    {
        const int start = firstSample + c * chordSpacing;

        for (int k = 0; k < 4; ++k)
        {
            phrase.push_back ({ grid (start + k * 97), juce::MidiMessage::noteOn (1, chords[c][k], (juce::uint8) (70 + 15 * k)) });
            phrase.push_back ({ grid (start + holdSamples + k * 131), juce::MidiMessage::noteOff (1, chords[c][k]) });
        }

        phrase.push_back ({ grid (start + holdSamples / 3), juce::MidiMessage::pitchWheel (1, 8192 + 1500 * (c - 1)) });
        phrase.push_back ({ grid (start + holdSamples / 2), juce::MidiMessage::channelPressureChange (1, 40 * c) });
    }

    phrase.push_back ({ grid (firstSample + chordSpacing / 2), juce::MidiMessage::controllerEvent (1, 64, 127) });
    phrase.push_back ({ grid (firstSample + chordSpacing + chordSpacing / 2), juce::MidiMessage::controllerEvent (1, 64, 0) });

    std::stable_sort (phrase.begin(), phrase.end(), [] (const auto& a, const auto& b) { return a.position < b.position; });
    return phrase;
}

/** The last event's position. */
inline int phraseEnd (const Phrase& phrase)
{
    return phrase.empty() ? 0 : phrase.back().position;
}

/** Host block sizes, one per call. */
using BlockSizes = std::function<int()>;

inline BlockSizes fixedBlocks (int size)
{
    return [size] { return size; };
}

/** Empty blocks between blocks of the given size. */
inline BlockSizes emptyBlocksBetween (int size)
{
    auto empty = std::make_shared<bool> (false);
    return [empty, size] { *empty = ! *empty; return *empty ? 0 : size; };
}

/** Random sizes 1 .. maximum from a seeded generator. */
inline BlockSizes randomBlocks (int maximum, juce::int64 seed)
{
    auto random = std::make_shared<juce::Random> (seed);
    return [random, maximum] { return 1 + random->nextInt (maximum); };
}

/** Renders total samples in host blocks, the phrase's events placed in the
    blocks they fall into; before each block, beforeBlock (position, size) may
    act as a host would (automation). A size of 0 is sent as an empty block. */
inline juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const Phrase& phrase, int total,
                                        const BlockSizes& nextBlockSize,
                                        const std::function<void (int, int)>& beforeBlock = {})
{
    const int channels = juce::jmax (1, processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> out (channels, total), block (channels, 8192);
    out.clear();
    juce::MidiBuffer midi;
    size_t next = 0;

    for (int pos = 0; pos < total;)
    {
        const int n = juce::jlimit (0, total - pos, nextBlockSize());

        if (n > block.getNumSamples())
            block.setSize (channels, n, false, false, true);

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), channels, n);
        view.clear();
        midi.clear();

        while (next < phrase.size() && phrase[next].position < pos + n)
        {
            midi.addEvent (phrase[next].message, juce::jmax (0, phrase[next].position - pos));
            ++next;
        }

        if (beforeBlock)
            beforeBlock (pos, n);

        processor.processBlock (view, midi);

        for (int c = 0; c < channels; ++c)
            out.copyFrom (c, pos, view, c, 0, n);

        pos += n;
    }

    return out;
}

/** Counts of bad samples: NaN or infinite, and denormal. */
struct SampleCheck
{
    int nonFinite = 0, denormal = 0;
    float peak = 0.0f;

    void add (const juce::AudioBuffer<float>& audio, int start = 0, int length = -1)
    {
        if (length < 0)
            length = audio.getNumSamples() - start;

        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = start; i < start + length; ++i)
            {
                const float x = audio.getSample (c, i);

                if (! std::isfinite (x))
                    ++nonFinite;
                else if (x != 0.0f && std::abs (x) < std::numeric_limits<float>::min())
                    ++denormal;
                else
                    peak = juce::jmax (peak, std::abs (x));
            }
    }

    bool clean() const { return nonFinite == 0 && denormal == 0; }
};

inline float peakDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float peak = 0.0f;

    for (int c = 0; c < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++c)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            peak = juce::jmax (peak, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return peak;
}

inline float decibels (float gain)
{
    return juce::Decibels::gainToDecibels (gain, -400.0f);
}
} // namespace lyrn::validation
