/*
 * Builds AIFF or WAV sample images in memory. It fills a buffer frame by frame from a SampleFile's
 * settings and hands it, with loop metadata, to JUCE's writer. make does all the writing. The two
 * helpers only set fields and call it: one gives a constant level looping over its whole length,
 * the other a tone looping from frame 1000 to 44000.
 */
#include "tools/SampleFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace lyrn
{
juce::MemoryBlock SampleFile::make() const
{
    juce::StringPairArray metadata;

    // AIFF loops name cue markers by identifier, 1 at loopStart and 2 at loopEnd, while WAV stores
    // the start and end frames directly. A negative loopType writes no metadata at all.
    if (loopType >= 0 && format == Format::aiff)
    {
        metadata.set ("MidiUnityNote", "60");
        metadata.set ("Loop0Type", juce::String (loopType));
        metadata.set ("Loop0StartIdentifier", "1");
        metadata.set ("Loop0EndIdentifier", "2");
        metadata.set ("NumCuePoints", "2");
        metadata.set ("Cue0Identifier", "1");
        metadata.set ("Cue0Offset", juce::String (loopStart));
        metadata.set ("Cue1Identifier", "2");
        metadata.set ("Cue1Offset", juce::String (loopEnd));
    }
    else if (loopType >= 0)
    {
        metadata.set ("MidiUnityNote", "60");
        metadata.set ("NumSampleLoops", "1");
        metadata.set ("Loop0Type", juce::String (loopType));
        metadata.set ("Loop0Start", juce::String (loopStart));
        metadata.set ("Loop0End", juce::String (loopEnd));
    }

    juce::AudioBuffer<float> audio (numChannels, length);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample (c, i, value ? value (c, i) : static_cast<float> (i) / 65536.0f);

    juce::MemoryBlock block;
    std::unique_ptr<juce::AudioFormat> audioFormat;

    if (format == Format::aiff)
        audioFormat = std::make_unique<juce::AiffAudioFormat>();
    else
        audioFormat = std::make_unique<juce::WavAudioFormat>();

    // The writer takes ownership of the stream. block holds the complete image only after the
    // writer is reset below.
    auto* stream = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (stream, sampleRate,
                                                                                   static_cast<unsigned int> (numChannels),
                                                                                   bitsPerSample, metadata, 0));
    jassert (writer != nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, length);
    writer.reset(); // flushes and deletes the stream
    return block;
}

juce::MemoryBlock makeConstantLoop (float level, int length, double sampleRate)
{
    SampleFile file;
    file.sampleRate = sampleRate;
    file.length = length;
    file.loopType = 1;
    file.loopStart = 0;
    // The loop ends at length. With the defaults, 4800 frames at 48 kHz loop over 0.1 s of one
    // level.
    file.loopEnd = length;
    file.value = [level] (int, int) { return level; };
    return file.make();
}
juce::MemoryBlock makeTone (int note)
{
    SampleFile file;
    file.numChannels = 2;
    file.sampleRate = 44100.0;
    file.length = 44100;
    file.loopType = 1;
    file.loopStart = 1000;
    file.loopEnd = 44000;
    // Equal temperament from 440 Hz at note 69, so note 60 gives about 261.63 Hz.
    const double hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    file.value = [hz] (int channel, int frame)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * hz * frame / 44100.0;
        // The fundamental at 0.4 is shifted by one radian per channel index. A 0.1 partial at 3.01
        // times the frequency is added, so the peak never exceeds 0.5.
        return static_cast<float> (0.4 * std::sin (phase + channel) + 0.1 * std::sin (3.01 * phase));
    };
    return file.make();
}
} // namespace lyrn
