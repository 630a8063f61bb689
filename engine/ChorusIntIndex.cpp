/*
 * Derives the 16.16 fixed-point tap delays and per-frame sweep steps from the settings, at twice
 * the base sample rate. updateBaseDelay puts every tap on the base delay. setDepth and setRate
 * recompute the bounds and steps, and both keep the sign of the current steps, so a running sweep
 * holds its direction.
 */
#include "engine/ChorusIntIndex.h"

#include <algorithm>
#include <cmath>

ChorusIntIndex::ChorusIntIndex()
{
    update();
    maxDelay = minDelay = baseDelay;
    seedSmoothers();
}

ChorusIntIndex::~ChorusIntIndex() = default;

void ChorusIntIndex::setSampleRate (float newSampleRate)
{
    const auto before = sampleRate;
    Chorus::setSampleRate (newSampleRate);

    if (sampleRate != before)
        seedSmoothers();
}

void ChorusIntIndex::setDepth (float milliseconds)
{
    // Keep the shortest delay above the interpolator's reach.
    depthMs = std::isfinite (milliseconds) ? std::clamp (milliseconds, 0.0f, 8.0f) : 0.0f;
    // Depth is counted in frames at the doubled rate; e.g. 1.1 ms at 44100 Hz gives 97.02 frames.
    depthSamples = 2.0f * depthMs * sampleRate / 1000.0f;

    const auto swing = (std::uint32_t) (depthSamples * 65536.0f);
    maxDelay = baseDelay + swing;
    minDelay = baseDelay - swing;

    // The per-frame step makes one cycle travel four depths. For example, 1 Hz at 44100 Hz with
    // 97.02 frames gives 0.0044 frames per frame, which is 288 in 16.16.
    const auto v = (std::int32_t) (ratePerFrame * depthSamples * 65536.0f);
    stepA = stepA >= 0 ? v : -v;
    stepB = -stepA;
    const auto w = (std::int32_t) ((double) ratePerFrame * 1.21 * (double) depthSamples * 65536.0);
    stepC = stepC >= 0 ? w : -w;
    stepD = -stepC;
}

void ChorusIntIndex::setRate (float hz)
{
    rateHz = std::isfinite (hz) ? std::clamp (hz, 0.0f, 1000.0f) : 0.0f;
    ratePerFrame = 2.0f * rateHz / sampleRate;

    const auto v = (std::int32_t) (ratePerFrame * depthSamples * 65536.0f);
    stepA = stepA >= 0 ? v : -v;
    stepB = -stepA;
    const auto w = (std::int32_t) ((double) ratePerFrame * 1.21 * (double) depthSamples * 65536.0);
    stepC = stepC >= 0 ? w : -w;
    stepD = -stepC;
}

void ChorusIntIndex::updateBaseDelay()
{
    // For example, 9.5 ms at 44100 Hz gives 837.9 frames, which truncates to 837 before the shift
    // into the integer part.
    baseDelay = (std::uint32_t) (baseDelayMs * 2.0f * sampleRate / 1000.0f) << 16;
    delayA = delayB = delayC = delayD = baseDelay;
}

void ChorusIntIndex::seedSmoothers() noexcept
{
    // The smoothed delay reads coefficient times state, so this state makes its first output
    // exactly the base delay.
    for (auto& s : smoothers)
        s.state = (float) baseDelay / s.coefficient;
}
