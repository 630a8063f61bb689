#include "tools/SampleSynth.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

namespace content
{
namespace
{
constexpr int tableSize = 2048;
constexpr int tailFrames = 64;
constexpr double twoPi = 6.283185307179586;

struct Voice { double cents, pan; };

// Detunes and pans mirror each other about the centre (the list reads the same
// from either end, negated), so the ensemble's mean pitch is the note's own.
std::vector<Voice> voicesFor (SampleSynth::Timbre t)
{
    switch (t)
    {
        case SampleSynth::Timbre::bass:  return { { -3.25, 0.4 }, { 0.0, 0.5 }, { 3.25, 0.6 } };
        case SampleSynth::Timbre::choir: return { { -11.5, 0.1 }, { -5.5, 0.35 }, { 0.0, 0.5 }, { 5.5, 0.65 }, { 11.5, 0.9 } };
        case SampleSynth::Timbre::organ: return { { -0.85, 0.3 }, { 0.85, 0.7 } };
        case SampleSynth::Timbre::strings:
        default:                         return { { -9.25, 0.15 }, { -4.25, 0.35 }, { 0.0, 0.5 }, { 4.25, 0.65 }, { 9.25, 0.85 } };
    }
}

double noteFrequency (const SampleSynth::Settings& s, int note)
{
    const auto octave = s.timbre == SampleSynth::Timbre::bass ? -12 : 0;
    return 440.0 * std::pow (2.0, (note + octave - 69) / 12.0);
}

/** Whole cycles of the note's fundamental in one loop. */
double fundamentalCycles (const SampleSynth::Settings& s, int note)
{
    return juce::jmax (1.0, std::round (noteFrequency (s, note) * s.loopSeconds));
}

/** A voice's detune, in whole cycles per loop, mirrored about the note: an
    even count, so that two voices (of any bank at this loop length) beat at an
    even rate, never at the tape's odd wow and flutter rates, with which their
    beating would weight the ensemble's mean pitch to one side. */
double voiceOffset (double baseCycles, double cents)
{
    const auto offset = 2.0 * std::round (0.5 * baseCycles * (std::pow (2.0, std::abs (cents) / 1200.0) - 1.0));
    return cents < 0.0 ? -offset : offset;
}

/** Where the tape is, in loops, at each frame: one wow (one cycle per loop) and
    a flutter (an odd number) that every voice shares, as one tape carries a
    whole recording, and that is the same at every frame of every bank at one
    loop length. Voices wobbling apart put their sidebands on each other's
    lines with any phases, and moved the ensemble's power centroid by cents;
    under one warp of time they keep their mean pitch, and so do two layers
    playing banks of one note together. */
std::vector<double> tapeTime (int length, int loopLength)
{
    constexpr double wowSpeed = 0.0015, flutterSpeed = 0.0004; // peak speed deviation: 2.6 and 0.7 cents
    constexpr double flutterCycles = 11.0;
    std::vector<double> t ((size_t) length);

    for (int i = 0; i < length; ++i)
    {
        const auto loops = (double) i / loopLength;
        t[(size_t) i] = loops + wowSpeed / twoPi * std::sin (twoPi * loops)
                        + flutterSpeed / (twoPi * flutterCycles) * std::sin (twoPi * flutterCycles * loops);
    }

    return t;
}

double harmonicLevel (SampleSynth::Timbre t, int n, double freq)
{
    switch (t)
    {
        case SampleSynth::Timbre::bass:
            return std::pow ((double) n, -1.4) * std::exp (-freq / 1400.0);
        case SampleSynth::Timbre::choir:
        {
            auto formant = [freq] (double centre, double width) { return std::exp (-std::pow ((freq - centre) / width, 2.0)); };
            return (0.15 + formant (650.0, 220.0) + 0.7 * formant (1100.0, 260.0) + 0.35 * formant (2600.0, 400.0)) / n;
        }
        case SampleSynth::Timbre::organ:
        {
            static const double bars[] = { 0, 1.0, 0.75, 0.5, 0.4, 0, 0.25, 0, 0.2 };
            return n < 9 ? bars[n] : 0.0;
        }
        case SampleSynth::Timbre::strings:
        default:
            return std::exp (-freq / 5200.0) / n;
    }
}

std::vector<float> makeTable (SampleSynth::Timbre t, double freq, double sampleRate)
{
    std::vector<float> table ((size_t) tableSize + 1, 0.0f);
    const auto maxHarmonic = juce::jmax (1, (int) (0.45 * sampleRate / freq));

    for (int n = 1; n <= maxHarmonic && n < tableSize / 2; ++n)
    {
        const auto level = harmonicLevel (t, n, freq * n);

        if (level < 1.0e-5)
            continue;

        for (int i = 0; i < tableSize; ++i)
            table[(size_t) i] += (float) (level * std::sin (twoPi * n * i / tableSize));
    }

    table[tableSize] = table[0];
    return table;
}

void addMetadata (juce::StringPairArray& meta, const SampleSynth::Settings& s, const SampleSynth::Layout& layout, int note)
{
    meta.set ("MidiUnityNote", juce::String (note));

    if (s.format == SampleSynth::Format::aiff)
    {
        meta.set ("NumCuePoints", "2");
        meta.set ("NumCueLabels", "2");
        meta.set ("Cue0Identifier", "1");
        meta.set ("Cue0Offset", juce::String (layout.loopStart));
        meta.set ("Cue1Identifier", "2");
        meta.set ("Cue1Offset", juce::String (layout.loopEnd));
        meta.set ("CueLabel0Identifier", "1");
        meta.set ("CueLabel0Text", "Loop start");
        meta.set ("CueLabel1Identifier", "2");
        meta.set ("CueLabel1Text", "Loop end");
        meta.set ("Loop0Type", "1");
        meta.set ("Loop0StartIdentifier", "1");
        meta.set ("Loop0EndIdentifier", "2");
    }
    else
    {
        meta.set ("NumSampleLoops", "1");
        meta.set ("Loop0Identifier", "0");
        meta.set ("Loop0Type", "1");
        meta.set ("Loop0Start", juce::String (layout.loopStart));
        meta.set ("Loop0End", juce::String (layout.loopEnd - 1));
        meta.set ("NumCuePoints", "2");
        meta.set ("Cue0Identifier", "1");
        meta.set ("Cue0Offset", juce::String (layout.loopStart));
        meta.set ("Cue1Identifier", "2");
        meta.set ("Cue1Offset", juce::String (layout.loopEnd - 1));
    }
}
} // namespace

SampleSynth::Layout SampleSynth::getLayout (const Settings& s, int note)
{
    // The loop holds whole cycles of the fundamental and is as long as they
    // are, to the frame: the note plays within 0.1 cent of its pitch even with
    // short loops (rounding the cycles to fit a fixed loop put low notes tens
    // of cents out).
    Layout l;
    const auto loopLength = juce::jmax (64, juce::roundToInt (fundamentalCycles (s, note) * s.sampleRate / noteFrequency (s, note)));

    if (s.format == Format::aiff)
    {
        l.fadeIn = juce::jmin (loopLength / 4, juce::roundToInt (0.06 * s.sampleRate));
        l.loopStart = l.fadeIn;
        l.loopEnd = l.fadeIn + loopLength;
        l.length = l.loopEnd + tailFrames;
    }
    else
    {
        l.loopStart = 0;
        l.loopEnd = loopLength;
        l.length = loopLength;
    }

    return l;
}

juce::MemoryBlock SampleSynth::renderNote (const Settings& s, int note)
{
    const auto layout = getLayout (s, note);
    const auto loopLength = layout.loopEnd - layout.loopStart;
    const auto baseFreq = noteFrequency (s, note);
    const auto baseCycles = fundamentalCycles (s, note);
    const auto table = makeTable (s.timbre, baseFreq, s.sampleRate);
    const auto voices = voicesFor (s.timbre);
    const int numChannels = s.stereo ? 2 : 1;

    juce::AudioBuffer<float> buffer (numChannels, layout.length);
    buffer.clear();

    // Every partial and the tape's wow and flutter complete whole cycles over
    // the loop, so the loop end meets its start without a seam.
    juce::Random random ((juce::int64) s.seed * 7919 + note);
    const auto tape = tapeTime (layout.length, loopLength);

    // Mirrored voices start at mirrored phases: each pair is then the centre's
    // carrier under an envelope, and where two banks of the note play together
    // (or a pair's detunes round to one count) lines that fall on one
    // frequency add up alike on either side of the note. Random phases moved
    // two layers' mean pitch by a cent.
    std::vector<double> startPhases (voices.size());
    for (size_t v = 0; v < voices.size(); ++v)
        startPhases[v] = voices[v].cents >= 0.0 ? random.nextDouble() : 0.0;
    for (size_t v = 0; v < voices.size(); ++v)
        if (voices[v].cents < 0.0)
            startPhases[v] = 1.0 - startPhases[voices.size() - 1 - v];

    for (size_t v = 0; v < voices.size(); ++v)
    {
        const auto cycles = juce::jmax (1.0, baseCycles + voiceOffset (baseCycles, voices[v].cents));
        const auto startPhase = startPhases[v];
        const auto gainL = (float) std::cos (voices[v].pan * juce::MathConstants<double>::halfPi);
        const auto gainR = (float) std::sin (voices[v].pan * juce::MathConstants<double>::halfPi);

        for (int i = 0; i < layout.length; ++i)
        {
            auto phase = startPhase + cycles * tape[(size_t) i];
            phase -= std::floor (phase);

            const auto pos = phase * tableSize;
            const auto idx = (int) pos;
            const auto frac = (float) (pos - idx);
            const auto value = table[(size_t) idx] + frac * (table[(size_t) idx + 1] - table[(size_t) idx]);

            if (numChannels == 2)
            {
                buffer.addSample (0, i, value * gainL);
                buffer.addSample (1, i, value * gainR);
            }
            else
            {
                buffer.addSample (0, i, value);
            }
        }
    }

    // Tape hiss, periodic over the loop as well.
    std::vector<float> hiss ((size_t) loopLength);
    float lowpassed = 0.0f;
    for (int pass = 0; pass < 2; ++pass)
        for (auto& h : hiss)
            h = lowpassed = 0.7f * lowpassed + 0.3f * (random.nextFloat() * 2.0f - 1.0f);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < layout.length; ++i)
            buffer.addSample (ch, i, 0.004f * hiss[(size_t) (((i - layout.loopStart) % loopLength + loopLength) % loopLength)]);

    const auto peak = buffer.getMagnitude (0, layout.length);
    if (peak > 0.0f)
        buffer.applyGain (0.5f / peak);

    if (layout.fadeIn > 0)
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < layout.fadeIn; ++i)
                buffer.setSample (ch, i, buffer.getSample (ch, i)
                                           * (float) std::sin (0.5 * juce::MathConstants<double>::pi * i / layout.fadeIn));

    juce::StringPairArray meta;
    addMetadata (meta, s, layout, note);

    juce::MemoryBlock file;
    std::unique_ptr<juce::AudioFormat> format;

    if (s.format == Format::aiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    auto* stream = new juce::MemoryOutputStream (file, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream, s.sampleRate, (unsigned int) numChannels,
                                                                              16, meta, 0));
    if (writer == nullptr)
    {
        delete stream;
        return {};
    }

    writer->writeFromAudioSampleBuffer (buffer, 0, layout.length);
    writer.reset();
    return file;
}
} // namespace content
