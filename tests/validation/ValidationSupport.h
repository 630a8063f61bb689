#pragma once

#include "support/TestEnvironment.h"
#include "tools/ContentGenerator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <vector>

namespace lyrn::validation
{
/** The content the suite generates into its data root: short loops, so that
    generating it is quick. */
inline content::ContentGenerator::Options contentOptions()
{
    content::ContentGenerator::Options options;
    options.loopSeconds = 0.25;
    return options;
}

/** A MIDI event at an absolute sample position. */
struct TimedEvent
{
    int position;
    juce::MidiMessage message;
};

using Phrase = std::vector<TimedEvent>;

/** Where makePhrase puts its events: on the 64-sample grid, or off it and off
    every block boundary of the fixed sizes the suite tries (17, 64, 100, 512,
    4096; odd positions that 17 and 100 do not divide). */
enum class Placement { onGrid, offGrid };

/** Three overlapping four-note chords with pedal, bend and pressure, starting
    at firstSample. */
inline Phrase makePhrase (int firstSample, int chordSpacing, int holdSamples, Placement placement = Placement::onGrid)
{
    Phrase phrase;
    const int chords[][4] { { 48, 55, 60, 64 }, { 45, 52, 57, 60 }, { 53, 57, 60, 65 } };

    auto place = [placement] (int p)
    {
        p = p / 64 * 64;

        if (placement == Placement::offGrid)
            for (p += 29; p % 17 == 0 || p % 100 == 0;)
                p += 2;

        return p;
    };

    for (int c = 0; c < 3; ++c)
    {
        const int start = firstSample + c * chordSpacing;

        for (int k = 0; k < 4; ++k)
        {
            phrase.push_back ({ place (start + k * 97), juce::MidiMessage::noteOn (1, chords[c][k], (juce::uint8) (70 + 15 * k)) });
            phrase.push_back ({ place (start + holdSamples + k * 131), juce::MidiMessage::noteOff (1, chords[c][k]) });
        }

        phrase.push_back ({ place (start + holdSamples / 3), juce::MidiMessage::pitchWheel (1, 8192 + 1500 * (c - 1)) });
        phrase.push_back ({ place (start + holdSamples / 2), juce::MidiMessage::channelPressureChange (1, 40 * c) });
    }

    phrase.push_back ({ place (firstSample + chordSpacing / 2), juce::MidiMessage::controllerEvent (1, 64, 127) });
    phrase.push_back ({ place (firstSample + chordSpacing + chordSpacing / 2), juce::MidiMessage::controllerEvent (1, 64, 0) });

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

/** The mean frequency, weighted by power, of the spectrum within halfWidth
    cents of around: every channel of a Hann-windowed stretch, on a grid of a
    quarter of a bin. For an ensemble of detuned copies it is their mean
    pitch; a tuner's reading, to a small fraction of a cent. */
inline double meanFrequency (const juce::AudioBuffer<float>& audio, int start, int length, double rate,
                             double around, double halfWidthCents = 60.0)
{
    std::vector<std::vector<double>> windowed;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const float* x = audio.getReadPointer (ch, start);
        auto& channel = windowed.emplace_back ((size_t) length);

        for (int k = 0; k < length; ++k)
            channel[(size_t) k] = (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / (length - 1))) * (double) x[k];
    }

    const double step = 0.25 * rate / length;
    const double low = around * std::pow (2.0, -halfWidthCents / 1200.0);
    const double high = around * std::pow (2.0, halfWidthCents / 1200.0);
    double weighted = 0.0, total = 0.0;

    for (double f = low; f <= high; f += step)
    {
        double power = 0.0;
        const double w = 2.0 * juce::MathConstants<double>::pi * f / rate;
        const double c = std::cos (w), s = std::sin (w);

        for (const auto& x : windowed)
        {
            double re = 0.0, im = 0.0, pr = 1.0, pi = 0.0; // e^(-i w k) by rotation

            for (const double v : x)
            {
                re += v * pr;
                im += v * pi;
                const double nr = pr * c + pi * s;
                pi = pi * c - pr * s;
                pr = nr;
            }

            power += re * re + im * im;
        }

        weighted += f * power;
        total += power;
    }

    return total > 0.0 ? weighted / total : 0.0;
}

/** The pitch of a held note whose sound repeats, as a looped sample held
    steadily does: whole cycles of its fundamental in one repetition, over the
    repetition's length. The repetition is the lag, within 20 % of about
    repeatSeconds, at which the audio best matches itself (refined between
    samples by a parabola); the cycles are its mean frequency's, rounded. The
    mean frequency of a detuned ensemble moves with how its voices' lines add
    up; its repetition does not. audio holds length samples from start, and the
    longest lag after them. */
inline double heldNotePitch (const juce::AudioBuffer<float>& audio, int start, int length, double rate,
                             double around, double repeatSeconds)
{
    const int shortest = (int) (0.8 * repeatSeconds * rate), longest = (int) (1.2 * repeatSeconds * rate) + 1;
    if (start + length + longest + 1 > audio.getNumSamples())
        return 0.0; // too short to tell

    auto match = [&] (int lag)
    {
        double product = 0.0, first = 0.0, second = 0.0;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const float* x = audio.getReadPointer (ch, start);

            for (int i = 0; i < length; ++i)
            {
                product += (double) x[i] * x[i + lag];
                first += (double) x[i] * x[i];
                second += (double) x[i + lag] * x[i + lag];
            }
        }

        return product / std::sqrt (first * second);
    };

    int best = shortest;
    double bestMatch = -2.0;

    for (int lag = shortest; lag <= longest; ++lag)
        if (const double m = match (lag); m > bestMatch)
            bestMatch = m, best = lag;

    const double before = match (best - 1), after = match (best + 1);
    const double curve = before - 2.0 * bestMatch + after;
    const double lag = best + (curve < 0.0 ? 0.5 * (before - after) / curve : 0.0);
    const double cycles = std::round (meanFrequency (audio, start, length, rate, around) * lag / rate);
    return cycles * rate / lag;
}

inline double centsBetween (double frequency, double reference)
{
    return 1200.0 * std::log2 (frequency / reference);
}

inline float decibels (float gain)
{
    return juce::Decibels::gainToDecibels (gain, -400.0f);
}

/** A fresh temporary folder, removed afterwards. */
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("lyrn-tool-" + juce::Uuid().toString());
};

/** Runs a program (its path first, then its arguments), in workingFolder when
    one is given and with the environment's variables set to these values; what
    it printed on both streams, and its exit code (-1 when it did not end within
    a minute). The child inherits this process's folder and environment, set
    for the start and restored after, so no shell is needed on any platform. */
inline juce::String runTool (const juce::StringArray& command, int& exitCode, const juce::File& workingFolder = {},
                             const juce::StringPairArray& environment = {})
{
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    juce::StringPairArray previousValues;

    for (const auto& name : environment.getAllKeys())
    {
        previousValues.set (name, juce::SystemStats::getEnvironmentVariable (name, {}));
        lyrntest::setEnvironment (name.toRawUTF8(), environment[name]);
    }

    if (workingFolder != juce::File())
        workingFolder.setAsCurrentWorkingDirectory();

    juce::ChildProcess tool;
    const auto started = tool.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);

    previousFolder.setAsCurrentWorkingDirectory();

    for (const auto& name : previousValues.getAllKeys())
    {
        if (previousValues[name].isEmpty())
            lyrntest::unsetEnvironment (name.toRawUTF8());
        else
            lyrntest::setEnvironment (name.toRawUTF8(), previousValues[name]);
    }

    exitCode = -1;

    if (! started)
        return "cannot start " + command.joinIntoString (" ");

    auto output = tool.readAllProcessOutput();
    exitCode = tool.waitForProcessToFinish (60000) ? (int) tool.getExitCode() : -1;
    // JUCE's Windows reader stops when it finds the pipe empty and then the
    // child ended: what the child wrote between the two is read here.
    return output + tool.readAllProcessOutput();
}
} // namespace lyrn::validation
