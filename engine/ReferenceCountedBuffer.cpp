/*
 * Keeps the name and sizes the buffer to the requested channels and samples.
 */
#include "engine/ReferenceCountedBuffer.h"

ReferenceCountedBuffer::ReferenceCountedBuffer (const juce::String& nameToUse, int numChannels, int numSamples)
    : name (nameToUse), buffer (numChannels, numSamples)
{
}

ReferenceCountedBuffer::~ReferenceCountedBuffer() = default;
