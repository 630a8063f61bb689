/*
 * Delays one mono signal by a time that its own LFO sweeps between two bounds set by a centre
 * value and a ramped detune parameter. The constructor and setSampleRate size a power-of-two ring,
 * so every position wraps with a mask. setParamPointer wires the input, output, centre and LFO
 * rate. process and skip both advance the write index one step per sample, and skip keeps the LFO
 * and the index in step without touching the ring.
 */
#include "engine/TrwEnsDly.h"

#include <algorithm>
#include <cmath>

TrwEnsDly::TrwEnsDly (juce::AudioProcessorValueTreeState& parameterTree, float rate)
    : corvane::AudioProcessorBase (parameterTree, rate), lfo (44100.0f)
{
    lfo.setSampleRate (rate);
    lfo.setOutput (lfoBuffer);
    resizeRing (rate);
    baseDelay = rate / 1000.0f * 30.0f;
    // resizeRing has already set mask, so the write index starts just past the truncated base
    // delay and still inside the ring.
    writeIndex = (static_cast<std::uint32_t> (baseDelay) + 1u) & mask;

    initialiseParameter (detune, {}, "EnsembleDetune");
    detune.prepareAndReset (0.005f);
}

TrwEnsDly::~TrwEnsDly() = default;

std::uint32_t TrwEnsDly::ringSizeFor (float rate) noexcept
{
    // Two samples beyond the longest delay for the interpolated read.
    const auto needed = static_cast<std::uint32_t> (std::ceil (rate * maxDelayMs * 0.001f)) + 2u;
    // Starts at 4096 and doubles. At 48000 Hz, 66.1 ms needs ceil(3172.8) + 2 = 3175 frames, so
    // the size stays 4096. At 96000 Hz it needs 6348, which gives 8192.
    std::uint32_t size = 4096;

    while (size < needed)
        size <<= 1;

    return size;
}

void TrwEnsDly::resizeRing (float rate)
{
    const auto size = ringSizeFor (rate);

    // The same size keeps the contents. Otherwise the ring is cleared, and the mask and write
    // index follow the new size.
    if (size == ring.size())
        return;

    ring.assign (size, 0.0f);
    mask = size - 1;
    writeIndex &= mask;
}

void TrwEnsDly::setSampleRate (float newSampleRate)
{
    if (! (newSampleRate > 0.0f))
        return;

    corvane::AudioProcessorBase::setSampleRate (newSampleRate);
    lfo.setSampleRate (newSampleRate);
    baseDelay = newSampleRate / 1000.0f * 30.0f;
    resizeRing (newSampleRate);
}

void TrwEnsDly::setParamPointer (int slot, float* pointer) noexcept
{
    switch (slot)
    {
        case inputSlot:  input = pointer; break;
        case outputSlot: output = pointer; break;
        case centreSlot: centreMs = pointer; break;
        case rateSlot:   lfo.setRateSource (pointer); break;
        default: break;
    }
}

void TrwEnsDly::process (int numSamples) noexcept
{
    processQueuedParameters (numSamples);

    if (input == nullptr || output == nullptr || centreMs == nullptr)
        return;

    numSamples = std::min (numSamples, maxBlockSize);

    const float c = *centreMs;
    const float d = detune.getNextValue();
    // The bounds are in ms. A centre of 30 with detune 0.5 gives hi 33.1, lo 26.9 and a swing of
    // 6.2.
    const float hi = c + 0.1f + 6.0f * d;
    const float lo = c - 0.1f - 6.0f * d;
    const float swing = hi - lo;
    const float msToSamples = sampleRate * 0.001f;
    const float size = static_cast<float> (ring.size());

    lfo.render (static_cast<unsigned> (numSamples));

    for (int i = 0; i < numSamples; ++i)
    {
        // The LFO value in -1..1 is mapped to 0..1 and then into lo..hi ms, and the read point
        // sits that many samples behind the write index.
        float p = static_cast<float> (writeIndex) - msToSamples * ((lfoBuffer[i] + 1.0f) * 0.5f * swing + lo);

        // A read point behind index 0 is wrapped by whole ring lengths. The mask on j and j + 1
        // below wraps past the end.
        while (p < 0.0f)
            p += size;

        // The new sample goes in before the read.
        ring[writeIndex] = input[i];

        const auto j = static_cast<std::uint32_t> (p);
        const float f = p - static_cast<float> (j);
        output[i] = (1.0f - f) * ring[j & mask] + f * ring[(j + 1u) & mask];

        writeIndex = (writeIndex + 1u) & mask;
    }
}

void TrwEnsDly::skip (int numSamples) noexcept
{
    processQueuedParameters (numSamples);

    if (input == nullptr || output == nullptr || centreMs == nullptr)
        return;

    numSamples = std::min (numSamples, maxBlockSize);
    detune.getNextValue();
    lfo.skip (static_cast<unsigned> (numSamples));
    // The ring is not written here, so the frames skipped keep their old contents.
    writeIndex = (writeIndex + static_cast<std::uint32_t> (numSamples)) & mask;
}

void TrwEnsDly::silence() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
}
