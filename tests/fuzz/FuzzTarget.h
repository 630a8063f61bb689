#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

/** What each fuzz target defines; FuzzDriver.cpp runs it under libFuzzer or,
    without libFuzzer, mutates the seeds itself for a given time. */
namespace lyrnfuzz
{
/** Once, before the seeds are asked for. */
void setUp();

/** Small inputs of our own to start from. */
std::vector<juce::MemoryBlock> seeds();

/** One input: any bytes must be handled without fault. */
void fuzzOne (const std::uint8_t* data, std::size_t size);

/** Stops the run at once with a report: an invariant the input broke. */
[[noreturn]] void fail (const char* what);
} // namespace lyrnfuzz
