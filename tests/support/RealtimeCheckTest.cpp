#include "support/RealtimeCheck.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// The check itself: it must see what it is meant to catch, and nothing else.
TEST (RealtimeCheck, CountsAllocationsAndBlockingLocksOnItsThread)
{
    juce::CriticalSection excused, counted;
    std::unique_ptr<int> fromNew;
    juce::HeapBlock<float> fromMalloc;

    lyrntest::RealtimeCheck check;
    check.excuseLock (&excused);

    fromNew = std::make_unique<int> (1);
    fromMalloc.malloc (64);
    { const juce::ScopedLock sl (counted); }
    { const juce::ScopedLock sl (excused); }
    { const juce::ScopedTryLock sl (counted); }

    check.pause(); // starting a thread allocates here
    std::atomic<bool> allocated { false };
    std::thread other ([&allocated] { auto elsewhere = std::make_unique<int> (2); allocated = true; });
    check.resume();

    while (! allocated) // what the other thread allocates is its own
        std::this_thread::yield();

    check.pause(); // joining takes the thread library's own locks on some systems
    other.join();

    EXPECT_EQ (check.allocations(), 2u);
    EXPECT_EQ (check.locks(), 1u);
    EXPECT_EQ (check.fileAccesses(), 0u);
}

TEST (RealtimeCheck, CountsFileAccesses)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lyrn-realtime-check");
    lyrntest::RealtimeCheck check;
    [[maybe_unused]] const bool exists = file.exists();
    check.pause();
    EXPECT_GE (check.fileAccesses(), 1u);
}
