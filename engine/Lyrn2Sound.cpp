#include "engine/Lyrn2Sound.h"

#include "engine/SampleImage.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>

namespace
{
using ReaderPtr = std::unique_ptr<juce::AudioFormatReader>;

/** AIFF first, then WAV, both from the start of the image. Only ever handed
    SampleImage::readableCopy's output: no text chunk reaches these readers, and
    every chunk they read lies whole inside the copy, so neither reads past it. */
ReaderPtr openReader (const juce::MemoryBlock& image)
{
    auto stream = std::make_unique<juce::MemoryInputStream> (image, false);

    juce::AiffAudioFormat aiff;

    if (auto* reader = aiff.createReaderFor (stream.get(), false))
    {
        stream.release(); // owned by the reader now
        return ReaderPtr (reader);
    }

    // The failed attempt moved the stream.
    stream->setPosition (0);
    juce::WavAudioFormat wav;

    if (auto* reader = wav.createReaderFor (stream.get(), false))
    {
        stream.release();
        return ReaderPtr (reader);
    }

    return {};
}

/** A header that claims more frames than the image can hold is corrupt: refusing it
    keeps a damaged file from asking for gigabytes (an empty one counts as one frame,
    so that it cannot ask for billions of channels either). */
bool isPlausible (const juce::AudioFormatReader& reader, size_t numBytes)
{
    if (reader.numChannels < 1 || reader.lengthInSamples < 0 || ! (reader.sampleRate >= 1.0))
        return false;

    if (reader.sampleRate > static_cast<double> (std::numeric_limits<int>::max()))
        return false;

    const auto frames = static_cast<juce::uint64> (reader.lengthInSamples);
    const auto channels = static_cast<juce::uint64> (reader.numChannels);

    return frames <= static_cast<juce::uint64> (std::numeric_limits<int>::max())
        && juce::jmax (frames, (juce::uint64) 1) * channels <= static_cast<juce::uint64> (numBytes);
}
} // namespace

Lyrn2Sound::Lyrn2Sound (int layerIndex, int root) : layer (layerIndex), rootNote (root) {}

Lyrn2Sound::~Lyrn2Sound() = default;

bool Lyrn2Sound::appliesToNote (int midiNoteNumber)
{
    return ! loading.load() && midiNoteNumber == rootNote;
}

bool Lyrn2Sound::appliesToChannel (int) { return true; }

void Lyrn2Sound::loadSample (const juce::MemoryBlock* block)
{
    if (block == nullptr)
        loadSample (nullptr, 0);
    else
        loadSample (block->getData(), block->getSize());
}

void Lyrn2Sound::loadSample (const void* data, size_t numBytes)
{
    loading = true;

    if (data == nullptr || numBytes == 0)
    {
        clear(); // stays out of note starts until the next load
        return;
    }

    // JUCE's readers never see the bank's bytes themselves: their metadata code
    // reads past the end of text chunks.
    const auto image = SampleImage::readableCopy (data, numBytes);
    auto reader = image.isEmpty() ? nullptr : openReader (image);

    if (reader == nullptr || ! isPlausible (*reader, numBytes))
    {
        clear();
        loading = false;
        return;
    }

    SampleInfo info;
    info.numChannels = static_cast<int> (reader->numChannels);
    info.length = static_cast<int> (reader->lengthInSamples);
    info.sampleRate = static_cast<int> (reader->sampleRate);
    info.stereo = info.numChannels == 2;

    ReferenceCountedBuffer::Ptr buffer (new ReferenceCountedBuffer (juce::String (rootNote), info.numChannels, info.length));
    auto& audio = buffer->getAudioSampleBuffer();
    audio.clear();
    reader->read (&audio, 0, info.length, 0, true, true);

    swapIn (std::move (buffer), info, readLoopPoints (reader->metadataValues, info.length));
    loading = false;
}

void Lyrn2Sound::clear()
{
    ReferenceCountedBuffer::Ptr old;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        old = std::move (decoded);
        decoded = nullptr;
        newSample = true;
    }

    retire (std::move (old));
}

void Lyrn2Sound::swapIn (ReferenceCountedBuffer::Ptr sample, const SampleInfo& info, const LoopInfo& loop)
{
    ReferenceCountedBuffer::Ptr old;

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        sampleInfo = info;
        loopInfo = loop;
        old = std::move (decoded);
        decoded = std::move (sample);
        newSample = true;
    }

    retire (std::move (old));
}

void Lyrn2Sound::retire (ReferenceCountedBuffer::Ptr old)
{
    // Oscillators only take references from the decoded slot, so a retired buffer
    // whose count is back to 1 is held by this list alone and can be freed here.
    for (int i = retired.size(); --i >= 0;)
        if (retired.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            retired.remove (i);

    if (old != nullptr && old->getReferenceCount() > 1)
        retired.add (std::move (old));
}

bool Lyrn2Sound::tryAcquire (ReferenceCountedBuffer::Ptr& sample, SampleInfo& info, LoopInfo& loop) noexcept
{
    const juce::SpinLock::ScopedTryLockType sl (lock);

    if (! sl.isLocked())
        return false;

    info = sampleInfo;
    loop = loopInfo;
    sample = decoded; // no count change where the caller holds it already

    if (newSample.load (std::memory_order_relaxed)) // set under this lock only; a store would cost a locked instruction
        newSample = false;

    return true;
}

Lyrn2Sound::LoopInfo Lyrn2Sound::readLoopPoints (const juce::StringPairArray& metadata, int length)
{
    LoopInfo loop;
    loop.end = length;

    const auto& keys = metadata.getAllKeys();
    auto has = [&keys] (const juce::String& key) { return keys.contains (key); }; // exact match
    auto intValue = [&metadata] (const juce::String& key) { return metadata.getValue (key, {}).getIntValue(); };

    if (has ("Loop0Type"))
    {
        loop.looping = intValue ("Loop0Type") != 0;

        if (! loop.looping)
            return loop;
    }

    if (has ("Loop0StartIdentifier") && has ("Loop0EndIdentifier"))
    {
        // Marker identifier N names the marker at index N - 1.
        const auto startKey = "Cue" + juce::String (intValue ("Loop0StartIdentifier") - 1) + "Offset";
        const auto endKey = "Cue" + juce::String (intValue ("Loop0EndIdentifier") - 1) + "Offset";

        if (has (startKey) && has (endKey))
        {
            loop.start = intValue (startKey);
            loop.end = intValue (endKey);
        }
    }

    // Markers outside the sample, or the wrong way round, leave the whole sample as the loop.
    loop.start = juce::jlimit (0, length, loop.start);
    loop.end = juce::jlimit (0, length, loop.end);

    if (loop.start >= loop.end)
    {
        loop.start = 0;
        loop.end = length;
    }

    if (length <= 0)
        loop.looping = false;

    return loop;
}

Lyrn2Sound::SampleInfo Lyrn2Sound::getSampleInfo() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return sampleInfo;
}

Lyrn2Sound::LoopInfo Lyrn2Sound::getLoopInfo() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return loopInfo;
}

bool Lyrn2Sound::isEmpty() const
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return decoded == nullptr;
}
