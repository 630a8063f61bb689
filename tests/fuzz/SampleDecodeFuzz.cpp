// Sample decoding: any bytes a bank hands a sound either load or leave it
// empty, are never read past (libFuzzer's input is a heap block of exactly its
// size, as a bank's entry is), and what loads is whole: its buffer, records and
// loop agree. The image JUCE's readers are given is its own rebuild.

#include "tests/fuzz/FuzzTarget.h"

#include "engine/Lyrn2Sound.h"
#include "engine/SampleImage.h"
#include "tools/HostileSamples.h"
#include "tools/SampleSynth.h"

namespace lyrnfuzz
{
void setUp() {}

std::vector<juce::MemoryBlock> seeds()
{
    std::vector<juce::MemoryBlock> result;

    // Our generated samples in each format, short and at a low rate to stay small.
    for (auto format : { content::SampleSynth::Format::aiff, content::SampleSynth::Format::wav })
        for (bool stereo : { false, true })
        {
            content::SampleSynth::Settings settings;
            settings.format = format;
            settings.stereo = stereo;
            settings.timbre = stereo ? content::SampleSynth::Timbre::choir : content::SampleSynth::Timbre::bass;
            settings.sampleRate = 8000.0;
            settings.loopSeconds = 0.05;
            result.push_back (content::SampleSynth::renderNote (settings, stereo ? 84 : 60));
        }

    for (auto& s : content::makeHostileSamples())
        result.push_back (std::move (s.image));

    for (auto& s : content::makeUndecodableSamples())
        result.push_back (std::move (s.image));

    return result;
}

void fuzzOne (const std::uint8_t* data, std::size_t size)
{
    Lyrn2Sound sound (0, 60);
    sound.loadSample (data, size);

    if (size > 0 && sound.isLoading())
        fail ("the sound is still loading after a load");

    ReferenceCountedBuffer::Ptr sample;
    Lyrn2Sound::SampleInfo info;
    Lyrn2Sound::LoopInfo loop;

    if (! sound.tryAcquire (sample, info, loop))
        fail ("the sound's lock is held after a load");

    if (sample != nullptr)
    {
        const auto& audio = sample->getAudioSampleBuffer();

        if (audio.getNumChannels() != info.numChannels || audio.getNumSamples() != info.length
            || info.stereo != (info.numChannels == 2) || info.sampleRate < 1)
            fail ("the sample record does not match the buffer");

        if ((juce::uint64) juce::jmax (info.length, 1) * (juce::uint64) info.numChannels > size)
            fail ("more samples than the image has bytes");

        if (loop.start < 0 || loop.end > info.length || loop.start > loop.end || (loop.looping && loop.start == loop.end))
            fail ("the loop lies outside the sample");
    }

    const auto copy = SampleImage::readableCopy (data, size);

    if (! copy.isEmpty() && SampleImage::readableCopy (copy.getData(), copy.getSize()) != copy)
        fail ("the rebuilt image rebuilds differently");
}
} // namespace lyrnfuzz
