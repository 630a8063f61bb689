/*
 * Creates an engine only after ResamplingTimeStretchEngine::supports accepts the arguments. It
 * returns nullptr when they are rejected or when the nothrow allocation fails, and destroy deletes
 * through the virtual destructor.
 */
#include "engine/TimeStretchEngine.h"

#include "engine/ResamplingTimeStretchEngine.h"

#include <new>

TimeStretchEngine::~TimeStretchEngine() = default;

TimeStretchEngine* TimeStretchEngine::create (int channels, float sampleRate, int mode, float minimumCombinedFactor)
{
    if (! ResamplingTimeStretchEngine::supports (channels, sampleRate, mode, minimumCombinedFactor))
        return nullptr;

    return new (std::nothrow) ResamplingTimeStretchEngine (channels, sampleRate, mode, minimumCombinedFactor);
}

void TimeStretchEngine::destroy (TimeStretchEngine* engine)
{
    delete engine;
}
