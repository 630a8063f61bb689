/*
 * Wraps one time-stretch engine made by TimeStretchEngine::create from the stored channel count,
 * rate, mode and minimum combined factor, plus three zeroed float work buffers sized to the
 * engine's maximum frames per call. setSampleRate and setAlgorithm store their values and then
 * call rebuild, which always destroys the old engine and buffers first. If creation or any buffer
 * allocation fails, no engine and no buffers remain. reset restarts the engine, if there is one,
 * and clears the per-note counters.
 */
#include "engine/Lyrn2_ElastiqueProcessor.h"

#include <new>

Lyrn2_ElastiqueProcessor::Lyrn2_ElastiqueProcessor (juce::AudioProcessorValueTreeState& parameterTree, TrwSampleOsc* sourceOscillator)
    : corvane::AudioProcessorBase (parameterTree, 44100.0f), source (sourceOscillator)
{
}

Lyrn2_ElastiqueProcessor::~Lyrn2_ElastiqueProcessor()
{
    releaseEngine();
}

void Lyrn2_ElastiqueProcessor::setSampleRate (float newSampleRate)
{
    corvane::AudioProcessorBase::setSampleRate (newSampleRate);
    rebuild();
}

void Lyrn2_ElastiqueProcessor::setAlgorithm (int newSampleRate, int newMode)
{
    channels = 1;
    mode = newMode;
    sampleRate = static_cast<float> (newSampleRate);
    rebuild();
}

void Lyrn2_ElastiqueProcessor::rebuild()
{
    releaseEngine();

    engine = TimeStretchEngine::create (channels, sampleRate, mode, minimumCombinedFactor);
    if (engine == nullptr)
        return;

    maxFrames = engine->getMaxFramesPerCall();
    for (auto& buffer : buffers)
    {
        // The trailing () zeroes each buffer, and nothrow turns a failed allocation into null
        // instead of an exception.
        buffer.reset (new (std::nothrow) float[static_cast<size_t> (maxFrames)]());
        if (buffer == nullptr)
        {
            releaseEngine();
            return;
        }
    }

    engine->reset();
}

void Lyrn2_ElastiqueProcessor::reset() noexcept
{
    if (engine != nullptr)
        engine->reset();

    state = 0;
    framesFed = 0;
    framesOut = 0;
}

float* Lyrn2_ElastiqueProcessor::getBuffer (int index) const noexcept
{
    return index >= 0 && index < 3 ? buffers[index].get() : nullptr;
}

void Lyrn2_ElastiqueProcessor::releaseEngine() noexcept
{
    TimeStretchEngine::destroy (engine);
    engine = nullptr;
    maxFrames = 0;
    for (auto& buffer : buffers)
        buffer.reset();
}
