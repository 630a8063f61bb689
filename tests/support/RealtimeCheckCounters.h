#pragma once

#include <cstddef>

namespace lyrntest::realtimedetail
{
constexpr int maxExcused = 1024;

/** What one thread's RealtimeCheck has counted (each platform's hooks fill it). */
struct Counters
{
    bool active = false;
    std::size_t allocations = 0;
    std::size_t locks = 0;
    std::size_t files = 0;
    const void* excused[maxExcused] {};
    int numExcused = 0;
    const void* lastLock = nullptr;
};
} // namespace lyrntest::realtimedetail
