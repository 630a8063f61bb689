#pragma once

#include <cstdio>

#if defined(__linux__)
 #include <sys/resource.h>
 #include <time.h>
#endif

namespace lyrntest
{
/** How often and how long the calling thread waited: blocked in a wait, a
    sleep or a lock another thread held. Its own waits for a core are not
    counted, but a lock's holder that waits for one makes this thread block
    longer, so on a loaded machine the time grows a little: bound it widely.
    The count is what to assert on. Linux only (getrusage and /proc's
    schedstat); elsewhere both stay 0 and `counted` is false.

        lyrntest::ThreadWaits waits;
        call();
        EXPECT_EQ (waits.blocks(), 0);
*/
class ThreadWaits
{
public:
    ThreadWaits() noexcept : startBlocks (voluntarySwitches()), startBlockedNs (blockedNs()) {}

    /** The times the thread blocked since construction (its voluntary context switches). */
    long blocks() const noexcept { return voluntarySwitches() - startBlocks; }

    /** The milliseconds it spent blocked since construction: its time less its
        time on a core and waiting for one. */
    double blockedMs() const noexcept { return (double) (blockedNs() - startBlockedNs) / 1.0e6; }

   #if defined(__linux__)
    static constexpr bool counted = true;
   #else
    static constexpr bool counted = false;
   #endif

private:
    static long voluntarySwitches() noexcept
    {
       #if defined(__linux__)
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
       #else
        return 0;
       #endif
    }

    static long long blockedNs() noexcept
    {
       #if defined(__linux__)
        // On a core, and runnable but waiting for one, in nanoseconds of the
        // scheduler's clock; what remains of the monotonic time is blocked.
        long long running = 0, waiting = 0;

        if (auto* file = std::fopen ("/proc/thread-self/schedstat", "r"))
        {
            if (std::fscanf (file, "%lld %lld", &running, &waiting) != 2)
                running = waiting = 0;

            std::fclose (file);
        }

        timespec now {};
        clock_gettime (CLOCK_MONOTONIC, &now);
        return (long long) now.tv_sec * 1000000000LL + now.tv_nsec - running - waiting;
       #else
        return 0;
       #endif
    }

    long startBlocks;
    long long startBlockedNs;
};
} // namespace lyrntest
