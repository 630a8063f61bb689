#pragma once

#include "engine/TimeStretchEngine.h"

#include <atomic>
#include <vector>

/** The plain engine: it resamples, so pitch and length move together. It follows the pitch
    factor (the input is read at a step of pitch frames per output frame, and the length
    becomes 1 / pitch); the stretch factor only takes part in the range check.

    Modes: 0 holds the earlier frame, 1 interpolates linearly, 2 with a cubic Hermite curve. */
class ResamplingTimeStretchEngine : public TimeStretchEngine
{
public:
    static constexpr int outputFramesPerCall = 256;

    static bool supports (int channels, float sampleRate, int mode, float minimumCombinedFactor) noexcept;

    ResamplingTimeStretchEngine (int channels, float sampleRate, int mode, float minimumCombinedFactor);
    ~ResamplingTimeStretchEngine() override;

    int getChannels() const noexcept override   { return channels; }
    float getSampleRate() const noexcept override { return sampleRate; }
    int getMode() const noexcept override       { return mode; }
    int getMaxFramesPerCall() const noexcept override { return maxFramesPerCall; }
    int getOutputFramesPerCall() const noexcept override { return outputFramesPerCall; }

    /** Both factors finite and above 0, stretch x pitch at least the minimum combined factor,
        pitch at most its inverse. */
    bool setStretchPitchFactor (float stretch, float pitch) noexcept override;
    int getFramesNeeded() const noexcept override;
    int process (const float* const* input, float* const* output) noexcept override;
    int flush (float* const* output) noexcept override;
    void reset() noexcept override;

    /** Engines alive in the process, for leak checks. */
    static int getLiveInstances() noexcept { return liveInstances.load(); }

private:
    float read (const float* frames, double position) const noexcept;
    void dropConsumedFrames() noexcept;

    const int channels;
    const float sampleRate;
    const int mode;
    const float minimumCombinedFactor;
    const int maxFramesPerCall;

    double step = 1.0;
    double position = 0.0; // in frames of the history buffers
    int available = 0;     // frames held
    std::vector<std::vector<float>> history;

    static std::atomic<int> liveInstances;
};
