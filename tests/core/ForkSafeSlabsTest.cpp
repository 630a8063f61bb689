// The fork-safe heap's slabs, laid out for pages of several sizes, and how they
// meet a block given back wrongly.

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include "core/ForkSafeSlabs.h"
 #include "tests/support/Sanitizers.h"

 #include <gtest/gtest.h>

 #include <algorithm>
 #include <cstdint>
 #include <cstdlib>
 #include <cstring>
 #include <functional>
 #include <thread>
 #include <vector>

 #if defined(__SANITIZE_ADDRESS__)
  #define LYRN_SLABS_TEST_LEAKS 1
 #elif defined(__has_feature)
  #if __has_feature(address_sanitizer)
   #define LYRN_SLABS_TEST_LEAKS 1
  #endif
 #endif

 #if LYRN_SLABS_TEST_LEAKS
  #include <sanitizer/lsan_interface.h>
 #endif

using corvane::ForkSafeSlabs;

namespace
{
constexpr std::uintptr_t slabMask = ForkSafeSlabs::slabBytes - 1;

struct SlabBlock
{
    char* start;
    std::size_t size;
};

// A block of a slab lies after the slab's own first page and ends within the slab.
bool withinItsSlab (const SlabBlock& block, std::size_t page)
{
    const auto start = reinterpret_cast<std::uintptr_t> (block.start);
    const auto slab = start & ~slabMask;
    return start >= slab + page && start + block.size <= slab + ForkSafeSlabs::slabBytes;
}


/** Runs of every length from 1 page to two past the longest a slab lends (at
    most 64), each after a small block so that the slabs are cut at every
    offset: each run a slab lends stays within it, the longer ones are mapped
    on their own, no two blocks overlap, and all go back. */
void expectRunsWithinTheirSlabs (std::size_t page, std::size_t largestRun)
{
    ForkSafeSlabs slabs (page);
    EXPECT_EQ (slabs.largestRun(), largestRun);

    std::vector<SlabBlock> blocks;

    for (std::size_t pages = 1; pages <= std::min (largestRun + 2, ForkSafeSlabs::mostRunPages); ++pages)
    {
        SCOPED_TRACE (testing::Message() << pages << " pages");
        blocks.push_back ({ static_cast<char*> (slabs.allocate (48, 16)), 48 });
        ASSERT_TRUE (slabs.isInSlab (blocks.back().start));
        ASSERT_TRUE (withinItsSlab (blocks.back(), page));

        const auto mappedBefore = slabs.getMappedBytes();
        const auto size = pages * page - 8;
        blocks.push_back ({ static_cast<char*> (slabs.allocate (size, 16)), size });

        if (pages <= largestRun)
        {
            ASSERT_TRUE (slabs.isInSlab (blocks.back().start));
            ASSERT_TRUE (withinItsSlab (blocks.back(), page));
        }
        else
        {
            ASSERT_FALSE (slabs.isInSlab (blocks.back().start)) << "too long for a slab";
            ASSERT_EQ (slabs.getMappedBytes() - mappedBefore, pages * page);
        }
    }

    auto sorted = blocks;
    std::sort (sorted.begin(), sorted.end(), [] (const SlabBlock& a, const SlabBlock& b) { return a.start < b.start; });

    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_LE (sorted[i - 1].start + sorted[i - 1].size, sorted[i].start) << "blocks overlap";

    // Each block's first and last byte are its own.
    auto mark = [] (size_t i) { return (char) (i % 127 + 1); };

    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i].start[0] = blocks[i].start[blocks[i].size - 1] = mark (i);

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        ASSERT_EQ (blocks[i].start[0], mark (i));
        ASSERT_EQ (blocks[i].start[blocks[i].size - 1], mark (i));
        slabs.release (blocks[i].start, blocks[i].size, 16);
    }

    EXPECT_EQ (slabs.getMappedBytes(), 0u);
}
} // namespace

// With 4, 16 and 64 KiB pages no run reaches past its slab, whose first page
// is its own. On 4 KiB pages every run up to 64 pages comes from a slab, as
// it always has.
TEST (ForkSafeSlabs, EveryRunStaysWithinItsSlabWhateverThePageSize)
{
    struct Row { std::size_t page, largestRun; };
    const Row rows[] = { { 4096, 64 }, { 16384, 63 }, { 65536, 15 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.page / 1024 << " KiB pages");
        expectRunsWithinTheirSlabs (row.page, row.largestRun);
    }
}

// A block given back with a size of another kind would join the wrong free
// list and be lent twice: the heap stops the process instead, in every build.
TEST (ForkSafeSlabs, ABlockGivenBackWithAnotherSizeStopsTheProcess)
{
    struct Row { const char* name; std::size_t taken, given; };
    const Row rows[] = {
        { "small as a larger small size", 48, 100 },
        { "small as a smaller small size", 100, 48 },
        { "small as a run", 1000, 5000 },
        { "run as a small size", 5000, 1000 },
        { "run as a shorter run", 3 * 4096, 2 * 4096 },
        { "run as a longer run", 2 * 4096, 5 * 4096 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_DEATH (
            {
                ForkSafeSlabs slabs (4096);
                slabs.allocate (16);
                slabs.release (slabs.allocate (row.taken), row.given, alignof (std::max_align_t));
            },
            "ForkSafeHeap: a block given back with another size");
    }
}

// Under AddressSanitizer everything the slabs do not lend is poisoned: a use
// of a freed block, a write past the size asked for, a block given back twice
// or with a larger size of the same kind are reported. Another block keeps
// the slab mapped, as in a running instance.
TEST (ForkSafeSlabs, UnderAddressSanitizerWhatIsNotLentIsPoisoned)
{
    if (! lyrntest::underAddressSanitizer)
        GTEST_SKIP() << "without AddressSanitizer";

    struct Row { const char* name; std::function<void (ForkSafeSlabs&)> misuse; const char* report; };
    const Row rows[] = {
        { "use after free", [] (ForkSafeSlabs& slabs)
          {
              auto* block = static_cast<volatile char*> (slabs.allocate (48));
              slabs.release ((void*) block, 48, alignof (std::max_align_t));
              block[8] = 1;
          }, "use-after-poison" },
        { "write past the size asked for", [] (ForkSafeSlabs& slabs)
          {
              auto* block = static_cast<volatile char*> (slabs.allocate (40));
              block[40] = 1;
          }, "use-after-poison" },
        { "run used after free", [] (ForkSafeSlabs& slabs)
          {
              auto* block = static_cast<volatile char*> (slabs.allocate (3 * 4096));
              slabs.release ((void*) block, 3 * 4096, alignof (std::max_align_t));
              block[5000] = 1;
          }, "use-after-poison" },
        { "given back twice", [] (ForkSafeSlabs& slabs)
          {
              auto* block = slabs.allocate (48);
              slabs.release (block, 48, alignof (std::max_align_t));
              slabs.release (block, 48, alignof (std::max_align_t));
          }, "ForkSafeHeap: a block given back twice" },
        { "given back larger, same kind", [] (ForkSafeSlabs& slabs)
          {
              slabs.release (slabs.allocate (40), 64, alignof (std::max_align_t));
          }, "ForkSafeHeap: a block given back with another size" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_DEATH (
            {
                ForkSafeSlabs slabs (4096);
                slabs.allocate (3 * 4096);
                slabs.allocate (48);
                row.misuse (slabs);
            },
            row.report);
    }
}

 #if LYRN_SLABS_TEST_LEAKS
namespace
{
// Past the block's first word, which a free list takes over.
void storeNewObject (void* block)
{
    static_cast<int**> (block)[2] = new int (7);
}
} // namespace

// LeakSanitizer scans the slabs: an object only a lent block points to is not
// leaked, and once that block is freed it is, as on the C++ heap. In a child,
// whose leak reports stay out of the test's output; the object is made on a
// thread that has ended when the checks run, so that no copy of its address
// left in a stack or a register hides it.
TEST (ForkSafeSlabs, LeakSanitizerSeesWhatLentBlocksHoldAndNothingFreedOnesHeld)
{
    EXPECT_EXIT (
        {
            ForkSafeSlabs slabs (4096);
            slabs.allocate (48); // keeps the slab mapped
            auto* block = slabs.allocate (48);
            std::thread ([block] { storeNewObject (block); }).join();
            const bool leakedWhileLent = __lsan_do_recoverable_leak_check() != 0;
            slabs.release (block, 48, alignof (std::max_align_t));
            const bool leakedOnceFreed = __lsan_do_recoverable_leak_check() != 0;
            std::_Exit ((leakedWhileLent ? 1 : 0) + (leakedOnceFreed ? 0 : 2));
        },
        testing::ExitedWithCode (0), "");
}
 #endif
#endif
