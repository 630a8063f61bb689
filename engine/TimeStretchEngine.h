#pragma once

/** A time-stretch and pitch-shift engine for one voice. Instances come from create and go back
    through destroy; the wrapper talks to nothing else.

    Streaming use: set the factors, ask getFramesNeeded, hand exactly that many input frames to
    process, which writes getOutputFramesPerCall frames; at the end of the input, flush writes
    what is left. Input buffers need getMaxFramesPerCall frames per channel. */
class TimeStretchEngine
{
public:
    /** A new engine, or nullptr when the arguments are not supported: channels 1 or 2, a rate
        from 8 to 384 kHz, a known mode, a minimum combined factor above 0 and at most 1. */
    static TimeStretchEngine* create (int channels, float sampleRate, int mode, float minimumCombinedFactor);
    /** Null is allowed. */
    static void destroy (TimeStretchEngine* engine);

    virtual ~TimeStretchEngine();

    virtual int getChannels() const noexcept = 0;
    virtual float getSampleRate() const noexcept = 0;
    virtual int getMode() const noexcept = 0;

    /** The most input frames one process call may need. */
    virtual int getMaxFramesPerCall() const noexcept = 0;
    virtual int getOutputFramesPerCall() const noexcept = 0;

    /** False, keeping the present factors, when the pair is out of the engine's range. */
    virtual bool setStretchPitchFactor (float stretch, float pitch) noexcept = 0;
    virtual int getFramesNeeded() const noexcept = 0;

    /** Takes getFramesNeeded frames per channel; returns the frames written. */
    virtual int process (const float* const* input, float* const* output) noexcept = 0;
    /** Writes the output still owed for the input given so far (at most one call's worth),
        then starts empty; returns the frames written. */
    virtual int flush (float* const* output) noexcept = 0;
    /** Forgets all input; the factors stay. */
    virtual void reset() noexcept = 0;
};
