/*
 * Resamples by reading per-channel history at a fractional position that advances by step, the
 * pitch factor, for each output frame. process appends exactly the frames getFramesNeeded asks
 * for, writes 256 frames per channel, then shifts consumed frames out so the history stays within
 * its fixed size. flush emits only what the real input still covers, then resets.
 */
#include "engine/ResamplingTimeStretchEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::atomic<int> ResamplingTimeStretchEngine::liveInstances { 0 };

namespace
{
// One frame behind and two ahead of the read position feed the cubic.
constexpr int framesBehind = 1;
constexpr int framesAhead = 2;
} // namespace

bool ResamplingTimeStretchEngine::supports (int channels, float sampleRate, int mode, float minimumCombinedFactor) noexcept
{
    return channels >= 1 && channels <= 2
        && sampleRate >= 8000.0f && sampleRate <= 384000.0f
        && mode >= 0 && mode <= 2
        && minimumCombinedFactor > 0.0f && minimumCombinedFactor <= 1.0f;
}

// maxFramesPerCall bounds one call's input at the largest allowed step: for minimumFactor 0.5 it
// is ceil(256 / 0.5) + 1 + 2 + 1 = 516, and each history vector holds 516 + 1 + 2 + 2 = 521
// frames.
ResamplingTimeStretchEngine::ResamplingTimeStretchEngine (int numChannels, float rate, int algorithm, float minimumFactor)
    : channels (numChannels),
      sampleRate (rate),
      mode (algorithm),
      minimumCombinedFactor (minimumFactor),
      maxFramesPerCall (static_cast<int> (std::ceil (outputFramesPerCall / static_cast<double> (minimumFactor))) + framesBehind + framesAhead + 1),
      history (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (maxFramesPerCall + framesBehind + framesAhead + 2), 0.0f))
{
    ++liveInstances;
    reset();
}

ResamplingTimeStretchEngine::~ResamplingTimeStretchEngine()
{
    --liveInstances;
}

bool ResamplingTimeStretchEngine::setStretchPitchFactor (float stretch, float pitch) noexcept
{
    if (! (std::isfinite (stretch) && std::isfinite (pitch) && stretch > 0.0f && pitch > 0.0f))
        return false;

    if (stretch * pitch < minimumCombinedFactor || pitch > 1.0f / minimumCombinedFactor)
        return false;

    // Only pitch sets the read step; stretch took part in the range check alone.
    step = static_cast<double> (pitch);
    return true;
}

int ResamplingTimeStretchEngine::getFramesNeeded() const noexcept
{
    // The last read position of the coming call decides how far ahead frames must be held. Just
    // after reset (position 1, one frame held) at step 1, last is 256, so 256 + 2 + 1 - 1 = 258
    // frames are needed.
    const double last = position + static_cast<double> (outputFramesPerCall - 1) * step;
    const int needed = static_cast<int> (std::floor (last)) + framesAhead + 1 - available;
    return std::max (0, needed);
}

float ResamplingTimeStretchEngine::read (const float* frames, double at) const noexcept
{
    const int i = static_cast<int> (at);
    const float f = static_cast<float> (at - i);
    const auto frame = [&] (int k) { return k < available ? frames[k] : 0.0f; };

    switch (mode)
    {
        case 0:
            return frame (i);
        case 1:
            return frame (i) + f * (frame (i + 1) - frame (i));
        default:
        {
            const float xm = frame (i - 1), x0 = frame (i), x1 = frame (i + 1), x2 = frame (i + 2);
            const float c1 = 0.5f * (x1 - xm);
            const float c2 = xm - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
            const float c3 = 0.5f * (x2 - xm) + 1.5f * (x0 - x1);
            // Horner form of the cubic: it gives x0 at f = 0 and x1 at f = 1, since c1 + c2 + c3 =
            // x1 - x0.
            return ((c3 * f + c2) * f + c1) * f + x0;
        }
    }
}

int ResamplingTimeStretchEngine::process (const float* const* input, float* const* output) noexcept
{
    const int needed = getFramesNeeded();

    for (int ch = 0; ch < channels; ++ch)
        std::memcpy (history[(size_t) ch].data() + available, input[ch], sizeof (float) * (size_t) needed);
    available += needed;

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < outputFramesPerCall; ++i)
            output[ch][i] = read (history[(size_t) ch].data(), position + i * step);

    position += outputFramesPerCall * step;
    dropConsumedFrames();
    return outputFramesPerCall;
}

int ResamplingTimeStretchEngine::flush (float* const* output) noexcept
{
    // what the real input still covers, the last frame included
    int count = 0;
    while (count < outputFramesPerCall && position + count * step <= static_cast<double> (available - 1))
        ++count;

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < count; ++i)
            output[ch][i] = read (history[(size_t) ch].data(), position + i * step);

    reset();
    return count;
}

void ResamplingTimeStretchEngine::reset() noexcept
{
    for (auto& frames : history)
        std::fill (frames.begin(), frames.end(), 0.0f);

    // one silent frame before the first input frame
    available = framesBehind;
    position = framesBehind;
}

void ResamplingTimeStretchEngine::dropConsumedFrames() noexcept
{
    // Keeps the frame before floor(position) for the cubic: position 257.5 with 259 frames held
    // drops 256, leaving 3 frames and position 1.5.
    const int drop = std::min (available, static_cast<int> (std::floor (position)) - framesBehind);
    if (drop <= 0)
        return;

    for (auto& frames : history)
        std::memmove (frames.data(), frames.data() + drop, sizeof (float) * (size_t) (available - drop));

    available -= drop;
    position -= drop;
}
