#include "core/AudioThread.h"

#include <atomic>

#include <windows.h>

namespace corvane
{
namespace
{
// The ids of the threads inside a marked scope, 0 for a free slot. A thread
// only ever frees the slot it claimed; the table holds more audio threads
// than any host runs at once (a thread that finds it full is not marked, so
// its changes are queued as from any other thread).
constexpr int maxMarkedThreads = 64;
std::atomic<DWORD> markedThreads[maxMarkedThreads] {};

int findSlot (DWORD id) noexcept
{
    for (int i = 0; i < maxMarkedThreads; ++i)
        if (markedThreads[i].load (std::memory_order_relaxed) == id)
            return i;

    return -1;
}
} // namespace

bool AudioThread::isCurrent() noexcept { return findSlot (GetCurrentThreadId()) >= 0; }

AudioThread::ScopedMark::ScopedMark() noexcept : previous (isCurrent())
{
    if (previous)
        return;

    const auto id = GetCurrentThreadId();

    for (auto& slot : markedThreads)
    {
        DWORD free = 0;

        if (slot.compare_exchange_strong (free, id, std::memory_order_relaxed))
            return;
    }
}

AudioThread::ScopedMark::~ScopedMark() noexcept
{
    if (previous)
        return;

    if (const auto slot = findSlot (GetCurrentThreadId()); slot >= 0)
        markedThreads[slot].store (0, std::memory_order_relaxed);
}
} // namespace corvane
