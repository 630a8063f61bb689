// The memory the audio thread writes: pages that a fork leaves writable, and
// the heap and buffer built on them.

#include "core/ForkSafeAudioBuffer.h"
#include "core/ForkSafeHeap.h"
#include "core/ForkSafeMemory.h"
#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#if JUCE_LINUX
 #include "tests/support/RealtimeHost.h"

 #include <sys/mman.h>
 #include <sys/wait.h>
 #include <unistd.h>

namespace
{
/** Writes one byte in every page of each block; returns the page faults that took. */
long faultsWriting (const std::vector<std::pair<char*, std::size_t>>& blocks)
{
    const auto page = corvane::ForkSafeMemory::pageSize();
    const auto before = lyrntest::threadPageFaults();

    for (const auto& [start, size] : blocks)
        for (std::size_t offset = 0; offset < size; offset += page)
            static_cast<volatile char*> (start)[offset] = 1;

    return lyrntest::threadPageFaults() - before;
}

/** Forks a child that reports (exit code 1 or 0) whether every block is missing
    from its memory, and waits for it; the child does nothing but ask the kernel. */
bool childLacksAll (const std::vector<std::pair<char*, std::size_t>>& blocks)
{
    const auto page = corvane::ForkSafeMemory::pageSize();
    const auto pid = fork();

    if (pid == 0)
    {
        for (const auto& [start, size] : blocks)
        {
            auto* first = reinterpret_cast<char*> (reinterpret_cast<std::uintptr_t> (start) / page * page);

            if (msync (first, (std::size_t) (start + size - first), MS_ASYNC) == 0)
                _exit (0);
        }

        _exit (1);
    }

    int status = 0;
    waitpid (pid, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 1;
}
} // namespace

// Pages from the seam, and blocks of the heap both small (sharing pages) and
// large: after a fork the parent writes them without a fault, and the child has
// none of them. Plain pages, for comparison, fault.
TEST (ForkSafeMemory, AForkLeavesThePagesWritableAndGivesTheChildNone)
{
    const auto page = corvane::ForkSafeMemory::pageSize();
    constexpr std::size_t numPages = 64;

    auto* pages = static_cast<char*> (corvane::ForkSafeMemory::allocate (numPages * page));
    auto* small = static_cast<char*> (corvane::ForkSafeHeap::allocate (48));
    auto* large = static_cast<char*> (corvane::ForkSafeHeap::allocate (5 * page + 100));
    auto* plain = static_cast<char*> (mmap (nullptr, numPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE (plain, MAP_FAILED);

    const std::vector<std::pair<char*, std::size_t>> forkSafe { { pages, numPages * page }, { small, 48 }, { large, 5 * page + 100 } };
    faultsWriting (forkSafe);
    faultsWriting ({ { plain, numPages * page } });

    EXPECT_TRUE (childLacksAll (forkSafe));
    EXPECT_EQ (faultsWriting (forkSafe), 0);
    EXPECT_GT (faultsWriting ({ { plain, numPages * page } }), 0);

    munmap (plain, numPages * page);
    corvane::ForkSafeHeap::release (large, 5 * page + 100);
    corvane::ForkSafeHeap::release (small, 48);
    corvane::ForkSafeMemory::release (pages, numPages * page);
}
#endif

// Blocks of every small size, runs of pages and blocks mapped on their own, taken
// and given back by several threads at once: each is aligned as asked and none
// overlaps another; once all are back, so is every slab they took.
TEST (ForkSafeHeap, BlocksAreAlignedAndApartUnderConcurrentUseAndAllGoBack)
{
    const auto mappedBefore = corvane::ForkSafeHeap::getMappedBytes();
    struct Request { std::size_t size, alignment; };
    const Request requests[] = { { 1, 16 }, { 16, 16 }, { 17, 16 }, { 24, 8 }, { 100, 64 }, { 1000, 16 },
                                 { 2048, 16 }, { 2049, 16 }, { 3000, 256 }, { 70000, 16 }, { 300000, 16 } };

    constexpr int numThreads = 4, rounds = 40;
    std::vector<std::thread> threads;
    struct Block { unsigned char* start; Request request; };
    std::vector<std::vector<Block>> kept (numThreads);

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int round = 0; round < rounds; ++round)
            {
                for (const auto& r : requests)
                {
                    auto* block = static_cast<unsigned char*> (corvane::ForkSafeHeap::allocate (r.size, r.alignment));
                    std::memset (block, t + 1, r.size);

                    // Half go back at once, half are kept to the end.
                    if ((round + (int) r.size) % 2 == 0)
                        corvane::ForkSafeHeap::release (block, r.size, r.alignment);
                    else
                        kept[(size_t) t].push_back ({ block, r });
                }
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    for (int t = 0; t < numThreads; ++t)
    {
        for (const auto& [start, r] : kept[(size_t) t])
        {
            // Each block still holds its own thread's mark: no other block was laid over it.
            ASSERT_TRUE (std::all_of (start, start + r.size, [t] (unsigned char c) { return c == t + 1; })) << r.size;
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (start) % r.alignment, 0u) << r.size;
            corvane::ForkSafeHeap::release (start, r.size, r.alignment);
        }
    }

    EXPECT_EQ (corvane::ForkSafeHeap::getMappedBytes(), mappedBefore);
}

// Slabs go back one by one as their last block comes back, whichever slab it
// is (the one being carved included), and a slab taken again after that
// serves as before: the free lists keep no block of a slab that has gone.
TEST (ForkSafeHeap, AnEmptiedSlabGoesBackAndNothingOfItIsHandedOutAgain)
{
    const auto before = corvane::ForkSafeHeap::getMappedBytes();
    const auto page = corvane::ForkSafeMemory::pageSize();
    auto* probe = corvane::ForkSafeHeap::allocate (48);
    const bool ownPages = corvane::ForkSafeHeap::getMappedBytes() > before;
    corvane::ForkSafeHeap::release (probe, 48);

    if (! ownPages)
        GTEST_SKIP() << "the C++ heap serves here";

    std::vector<std::pair<char*, std::size_t>> blocks;

    // Small blocks and runs over several slabs.
    for (int i = 0; i < 600; ++i)
    {
        const std::size_t size = i % 3 == 0 ? 48 : (std::size_t) (1 + i % 7) * page;
        blocks.emplace_back (static_cast<char*> (corvane::ForkSafeHeap::allocate (size)), size);
        std::memset (blocks.back().first, 7, size);
    }

    const auto taken = corvane::ForkSafeHeap::getMappedBytes() - before;
    ASSERT_GT (taken, (std::size_t) 2 << 20) << "several slabs";

    // Every other block back: the slabs still lend, and nothing goes back.
    for (size_t i = 0; i < blocks.size(); i += 2)
        corvane::ForkSafeHeap::release (blocks[i].first, blocks[i].second);

    EXPECT_EQ (corvane::ForkSafeHeap::getMappedBytes() - before, taken);

    // The older half back in full: its slabs go, the others stay whole.
    for (size_t i = 1; i < blocks.size() / 2; i += 2)
        corvane::ForkSafeHeap::release (blocks[i].first, blocks[i].second);

    for (size_t i = 0; i < blocks.size(); i += 2)
        blocks[i].second = 0; // already back

    const auto left = corvane::ForkSafeHeap::getMappedBytes() - before;
    EXPECT_LT (left, taken);

    auto intact = [&]
    {
        for (size_t i = blocks.size() / 2; i < blocks.size(); ++i)
            for (std::size_t offset = 0; offset < blocks[i].second; offset += 512)
                if (blocks[i].first[offset] != 7)
                    return false;

        return true;
    };

    EXPECT_TRUE (intact());

    // New blocks come from what is mapped or from fresh slabs, never from a gone one.
    std::vector<std::pair<char*, std::size_t>> fresh;

    for (int i = 0; i < 300; ++i)
    {
        fresh.emplace_back (static_cast<char*> (corvane::ForkSafeHeap::allocate (48)), 48);
        std::memset (fresh.back().first, 9, 48);
    }

    EXPECT_TRUE (intact()) << "a block still lent was handed out again";

    for (auto& [block, size] : fresh)
        corvane::ForkSafeHeap::release (block, size);

    for (size_t i = blocks.size() / 2; i < blocks.size(); ++i)
        if (blocks[i].second > 0)
            corvane::ForkSafeHeap::release (blocks[i].first, blocks[i].second);

    EXPECT_EQ (corvane::ForkSafeHeap::getMappedBytes(), before);
}

// The buffer keeps AudioBuffer's rules for content and the cleared flag, side by
// side with a plain AudioBuffer through the same calls; within the room made
// before, resizing allocates nothing.
TEST (ForkSafeAudioBuffer, ResizesAsAnAudioBufferAndWithinItsRoomWithoutAllocating)
{
    corvane::ForkSafeAudioBuffer forkSafe (2, 512);
    juce::AudioBuffer<float> plain (2, 512);

    struct Step { int channels, samples; bool keep, clearExtra, avoidReallocating; bool clearFirst; };
    const Step steps[] = {
        { 2, 512, false, false, false, true  },  // cleared: stays cleared
        { 2, 100, false, false, true,  true  },  // shrinking a cleared buffer
        { 2, 300, true,  true,  true,  false },  // kept content, cleared extra space
        { 1, 300, true,  false, true,  false },  // fewer channels, content kept
        { 2, 64,  true,  false, true,  false },
        { 2, 400, false, true,  true,  false },  // not kept, but cleared
    };

    auto fill = [] (juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, (float) (c * 1000 + i + 1));
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << step.channels << " x " << step.samples << " keep " << step.keep << " clear " << step.clearExtra);

        for (auto* b : { static_cast<juce::AudioBuffer<float>*> (&forkSafe), &plain })
        {
            if (step.clearFirst)
                b->clear();
            else
                fill (*b);
        }

        const int oldChannels = plain.getNumChannels(), oldSamples = plain.getNumSamples();

        {
            lyrntest::RealtimeCheck check;
            forkSafe.setSize (step.channels, step.samples, step.keep, step.clearExtra, step.avoidReallocating);
            EXPECT_EQ (check.allocations(), 0u) << "within the room made at construction";
        }

        plain.setSize (step.channels, step.samples, step.keep, step.clearExtra, step.avoidReallocating);

        ASSERT_EQ (forkSafe.getNumChannels(), plain.getNumChannels());
        ASSERT_EQ (forkSafe.getNumSamples(), plain.getNumSamples());
        EXPECT_EQ (forkSafe.hasBeenCleared(), plain.hasBeenCleared());

        // The content AudioBuffer defines: what was kept, and what was cleared.
        for (int c = 0; c < plain.getNumChannels(); ++c)
        {
            for (int i = 0; i < plain.getNumSamples(); ++i)
            {
                const bool kept = step.keep && c < oldChannels && i < oldSamples;

                if (kept || step.clearFirst || step.clearExtra)
                {
                    ASSERT_EQ (forkSafe.getSample (c, i), plain.getSample (c, i)) << c << " " << i;
                }
            }
        }
    }

    // Beyond the room, it grows, keeping what was asked.
    fill (forkSafe);
    forkSafe.setSize (3, 2000, true);
    EXPECT_EQ (forkSafe.getSample (1, 399), 1400.0f);
    EXPECT_EQ (forkSafe.getNumChannels(), 3);
}
