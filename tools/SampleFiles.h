#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace lyrn
{
/** A sample file image made in memory with JUCE's AIFF or WAV writer, for
    handing to the synthesiser the way the bank loader does (tests, benchmarks,
    the host tool). */
struct SampleFile
{
    enum class Format { aiff, wav };

    Format format = Format::aiff;
    double sampleRate = 48000.0;
    int numChannels = 1;
    int length = 1000;
    int bitsPerSample = 24;

    /** Loop markers (AIFF: sustain loop on two markers; WAV: the sample chunk's loop
        type only). A negative type writes no loop. */
    int loopType = -1;
    int loopStart = 0;
    int loopEnd = 0;

    /** Frame values; the default is a ramp frame / 65536 on every channel. */
    std::function<float (int channel, int frame)> value;

    juce::MemoryBlock make() const;
};

/** A constant mono sample, looping over its whole length. */
juce::MemoryBlock makeConstantLoop (float level, int length = 4800, double sampleRate = 48000.0);

/** A one-second stereo tone at the note's pitch (44.1 kHz, looping from frame 1000
    to 44000): a stand-in instrument until real banks load. */
juce::MemoryBlock makeTone (int note);
} // namespace lyrn
