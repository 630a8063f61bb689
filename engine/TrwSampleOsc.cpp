#include "engine/TrwSampleOsc.h"

#include "core/LayerParameterIDs.h"
#include "engine/CDSPLFONoise.h"
#include "engine/HoldsThroughout.h"

#include <algorithm>

#include <emmintrin.h>

namespace
{
int driftPeriodFor (float rate) noexcept
{
    return std::max (1, 2 * static_cast<int> (rate * 0.015625f));
}
} // namespace

TrwSampleOsc::TrwSampleOsc (int layerIndex, juce::AudioProcessorValueTreeState& parameterTree, float rate)
    : corvane::AudioProcessorBase (parameterTree, rate), layer (layerIndex)
{
    initialiseParameter (instability, {}, layerParameterIDs[layer][LayerParam::Instability]);
}

TrwSampleOsc::~TrwSampleOsc() = default;

void TrwSampleOsc::prepare (float newSampleRate)
{
    setSampleRate (newSampleRate);
    ended = false;
    flutter.setSampleRate (newSampleRate);
    drift = 1.0f;
    driftStep = 0.0f;
    driftCounter = 0;
    driftPeriod = driftPeriodFor (newSampleRate);
}

void TrwSampleOsc::updateModulation (int numSamples)
{
    const float r = flutterRate != nullptr ? *flutterRate : 0.0f;
    const float l = flutterLevel != nullptr ? *flutterLevel : 0.0f;

    if (++driftCounter >= driftPeriod)
    {
        driftCounter = 0;
        const float noise = driftSource != nullptr ? driftSource->getNextValue (1) : 0.0f;
        driftStep = (noise * instability.getNextValue() * 0.14f + 1.0f - drift) / static_cast<float> (driftPeriod);
    }

    flutter.setFrequency (10.0f + 60.0f * r * drift);
    const auto depth = static_cast<float> ((1.0 - 0.5 * static_cast<double> (r)) * static_cast<double> (0.02f * l));
    flutter.setRange (1.0f - depth, 1.0f + depth);
    const float f = flutter.getNextValue (numSamples);

    drift += driftStep;
    speedFactor = (wowValue != nullptr ? *wowValue : 1.0f) * f;
}

void TrwSampleOsc::writeSilence (int numSamples) noexcept
{
    if (outLeft != nullptr)
        std::fill (outLeft, outLeft + numSamples, 0.0f);

    if (stereo && outRight != nullptr)
        std::fill (outRight, outRight + numSamples, 0.0f);
}

void TrwSampleOsc::render (int numSamples, int stepSamples)
{
    jassert (numSamples <= maxBlockSize);
    numSamples = std::min (numSamples, maxBlockSize);

    if (stepSamples != 0)
    {
        processQueuedParameters (numSamples);
        updateModulation (stepSamples < 0 ? numSamples : stepSamples);
    }

    Lyrn2Sound::SampleInfo info;
    Lyrn2Sound::LoopInfo loop;

    if (sound == nullptr || ! sound->tryAcquire (sample, info, loop))
    {
        writeSilence (numSamples);
        return;
    }

    numChannels = info.numChannels;
    length = info.length;
    rateRatio = static_cast<double> (info.sampleRate) / static_cast<double> (sampleRate);
    stereo = info.stereo;
    loopEnd = loop.end;
    looping = loop.looping;
    loopStart = looping ? loop.start : 0;

    if (sample == nullptr || outLeft == nullptr || pitchRatios == nullptr)
    {
        writeSilence (numSamples);
        return;
    }

    const auto& audio = sample->getAudioSampleBuffer();
    length = std::min (length, audio.getNumSamples());
    loopEnd = std::min (loopEnd, length);

    const int channelsRead = stereo && audio.getNumChannels() >= 2 && outRight != nullptr ? 2 : 1;

    if (channelsRead == 2)
        readSample<true> (audio, numSamples);
    else
        readSample<false> (audio, numSamples);

    prefetchNextBlock (audio, channelsRead, numSamples);
}

template <bool isStereoSample>
void TrwSampleOsc::readSample (const juce::AudioBuffer<float>& audio, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const float* left = audio.getReadPointer (0);
    const float* right = isStereoSample ? audio.getReadPointer (1) : nullptr;
    const std::int64_t len = length;
    const std::int64_t end = loopEnd;
    const std::int64_t start = loopStart;
    // The step in double, truncated to 32 fraction bits: 8 bits made every
    // note flat by up to 24 cents and stepped wow and flutter.
    const double scale = rateRatio * static_cast<double> (speedFactor) * static_cast<double> (oneFrame);
    static constexpr double largestStep = 1.0e15; // over 200000 frames a sample: finite and in range

    auto stepFor = [scale] (float ratio) noexcept
    {
        return static_cast<std::int64_t> (std::min (static_cast<double> (ratio) * scale, largestStep));
    };

    // The steps first: one for the block where the pitch holds, as it does but under a pitch LFO.
    std::int64_t steps[maxBlockSize];

    if (cdsp::holdsThroughout (pitchRatios, numSamples))
        std::fill (steps, steps + numSamples, stepFor (pitchRatios[0]));
    else
        for (int i = 0; i < numSamples; ++i)
            steps[i] = stepFor (pitchRatios[i]);

    increment = steps[numSamples - 1];

    // Where every sample of the block reads before the frame ahead of the loop end, as most
    // blocks do, the position only moves on: no per-sample checks. (Unsigned, so that a
    // sample of billions of frames cannot overflow the test.)
    std::uint64_t travel = 0;
    std::int64_t signs = 0;

    for (int i = 0; i < numSamples - 1; ++i)
    {
        travel += static_cast<std::uint64_t> (steps[i]);
        signs |= steps[i];
    }

    const bool inside = readPosition >= 0 && signs >= 0 && end >= 2;
    const auto limit = static_cast<std::uint64_t> (end - 1) << fractionBits;
    const auto last = static_cast<std::uint64_t> (readPosition) + travel;

    if (inside && last < limit)
    {
        std::int64_t position = readPosition;

        for (int i = 0; i < numSamples; ++i)
        {
            const std::int64_t k = position >> fractionBits;
            const float q = static_cast<float> (position & (oneFrame - 1)) * (1.0f / static_cast<float> (oneFrame));
            outLeft[i] = (1.0f - q) * left[k] + q * left[k + 1];
            if constexpr (isStereoSample) outRight[i] = (1.0f - q) * right[k] + q * right[k + 1];
            position += steps[i];
        }

        readPosition = position;
        return;
    }

    auto at = [len] (const float* channel, std::int64_t k) noexcept
    {
        return (k >= 0 && k < len) ? channel[k] : 0.0f;
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const std::int64_t position = readPosition;

        if (position < 0)
        {
            outLeft[i] = 0.0f;
            if constexpr (isStereoSample) outRight[i] = 0.0f;
            readPosition += steps[i];
            continue;
        }

        const std::int64_t k = position >> fractionBits;
        const std::int64_t fraction = position & (oneFrame - 1);
        const float q = static_cast<float> (fraction) * (1.0f / static_cast<float> (oneFrame));

        if (k < end - 1)
        {
            outLeft[i] = (1.0f - q) * left[k] + q * left[k + 1];
            if constexpr (isStereoSample) outRight[i] = (1.0f - q) * right[k] + q * right[k + 1];
            readPosition += steps[i];
        }
        else if (k == end - 1)
        {
            // The last frame before the loop end leans toward the loop start.
            outLeft[i] = (1.0f - q) * left[k] + q * at (left, start);
            if constexpr (isStereoSample) outRight[i] = (1.0f - q) * right[k] + q * at (right, start);
            readPosition += steps[i];
        }
        else if (looping)
        {
            outLeft[i] = (1.0f - q) * at (left, start) + q * at (left, start + 1);
            if constexpr (isStereoSample) outRight[i] = (1.0f - q) * at (right, start) + q * at (right, start + 1);
            readPosition = steps[i] + start * oneFrame + fraction;
        }
        else
        {
            // Past the end the position stays: held for hours it cannot overflow.
            outLeft[i] = 0.0f;
            if constexpr (isStereoSample) outRight[i] = 0.0f;
            ended = true;
        }
    }
}

void TrwSampleOsc::prefetchNextBlock (const juce::AudioBuffer<float>& audio, int channelsRead, int numSamples) const noexcept
{
    // A sample streams from memory at a voice's own place, one of up to 192 such streams:
    // too many for the processor to guess. The next call reads on from here, after every
    // other voice of the sub-block has run, so asking for its frames now hides the wait.
    if (ended || readPosition < 0 || increment < 0 || length <= 0)
        return;

    static constexpr std::int64_t mostFrames = 4 * maxBlockSize; // two octaves up; beyond, the head only
    const std::int64_t first = readPosition >> fractionBits;
    const std::int64_t span = std::min (mostFrames, (static_cast<std::int64_t> (numSamples) * (increment >> 16) >> 16) + 2);
    const std::int64_t len = length;

    auto fetch = [&audio, channelsRead, len] (std::int64_t from, std::int64_t to) noexcept
    {
        from = std::max<std::int64_t> (0, from);
        to = std::min (len - 1, to);

        if (from > to)
            return;

        static constexpr std::int64_t lineFloats = 16; // 64-byte lines
        const std::int64_t lines = (to - from) / lineFloats + 1;

        for (int c = 0; c < channelsRead; ++c)
        {
            const float* channel = audio.getReadPointer (c) + from;

            // (the compiler drops a loop of nothing but _mm_prefetch as work without effect)
            for (std::int64_t line = 0; line < lines; ++line)
                asm volatile ("prefetcht0 %0" : : "m" (channel[line * lineFloats]));

            asm volatile ("prefetcht0 %0" : : "m" (channel[to - from]));
        }
    };

    fetch (first, first + span);

    // A block that reaches the loop end goes on at the loop start.
    if (looping && first + span >= loopEnd - 1)
        fetch (loopStart, loopStart + (first + span - (loopEnd - 1)) + 1);
}
