#pragma once

#include "core/AudioProcessorBase.h"
#include "engine/TimeStretchEngine.h"

#include <memory>

class TrwSampleOsc;

/** One time-stretch engine instance for one time-stretch voice, with the three work buffers
    its processing calls need. Every rebuild replaces the engine and the buffers; when the
    engine cannot be created the wrapper holds none (and no buffers) until the next rebuild.
    Built and rebuilt off the audio thread. */
class Lyrn2_ElastiqueProcessor : public corvane::AudioProcessorBase
{
public:
    static constexpr float minimumCombinedFactor = 0.1f;

    Lyrn2_ElastiqueProcessor (juce::AudioProcessorValueTreeState& parameterTree, TrwSampleOsc* source);
    ~Lyrn2_ElastiqueProcessor() override;

    /** Stores the rate, then rebuilds. */
    void setSampleRate (float newSampleRate) override;
    /** One channel, the given mode and rate, then rebuilds. */
    void setAlgorithm (int sampleRate, int mode);
    /** Destroys the engine, creates one (channels, rate, mode, minimum combined factor), sizes
        the buffers to its maximum frames per call and resets it. */
    void rebuild();

    /** Note start: the engine and the counters start again. */
    void reset() noexcept;

    const TimeStretchEngine* getEngine() const noexcept { return engine; }
    int getMode() const noexcept { return mode; }
    int getChannels() const noexcept { return channels; }
    int getMaxFrames() const noexcept { return maxFrames; }
    /** Work buffer 0..2, getMaxFrames floats each, or null without an engine. */
    float* getBuffer (int index) const noexcept;
    TrwSampleOsc* getSource() const noexcept { return source; }

private:
    void releaseEngine() noexcept;

    TimeStretchEngine* engine = nullptr;
    int mode = 1;
    int channels = 1;
    int maxFrames = 0;
    std::unique_ptr<float[]> buffers[3];
    TrwSampleOsc* source;

    int state = 0;
    int framesFed = 0, framesOut = 0;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_ElastiqueProcessor)
};
