#pragma once

#include <cstddef>

namespace lyrntest
{
/** Counts, on the calling thread only, the heap allocations, the blocking
    mutex locks and the file accesses (opening or inspecting a path) made while
    an instance is alive. Try-locks are not counted.

    Allocations are seen through the replaced global operator new and through
    malloc, calloc, realloc and the aligned allocators (linked with --wrap);
    locks through pthread_mutex_lock, file accesses through open, fopen,
    opendir, stat and access (all wrapped). A lock can be excused by
    address, for locks the audio thread is meant to take (a layer's note lock).

        lyrntest::RealtimeCheck check;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (check.allocations(), 0);
*/
class RealtimeCheck
{
public:
    RealtimeCheck() noexcept;
    ~RealtimeCheck() noexcept;

    RealtimeCheck (const RealtimeCheck&) = delete;
    RealtimeCheck& operator= (const RealtimeCheck&) = delete;

    /** Allocations and locks counted so far by this instance. */
    std::size_t allocations() const noexcept;
    std::size_t locks() const noexcept;
    std::size_t fileAccesses() const noexcept;

    /** Locks of this mutex (a pthread_mutex_t, e.g. a juce::CriticalSection)
        are not counted. Up to 1024 can be excused. */
    void excuseLock (const void* mutex) noexcept;

    /** The mutex the last lock while counting was taken on (counted or excused):
        finds the address of a lock that a library call takes. */
    const void* lastLock() const noexcept;

    /** Stops counting until resume (e.g. around test bookkeeping). */
    void pause() noexcept;
    void resume() noexcept;
};
} // namespace lyrntest

// The name the check had before the tests shared one namespace.
namespace lyrn::test
{
using ::lyrntest::RealtimeCheck;
}
