// The fork-safe heap's slabs, laid out for pages of several sizes, how they
// meet a block given back wrongly, and what AddressSanitizer sees of them.

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include "core/ForkSafeHeap.h"
 #include "core/ForkSafeSlabs.h"
 #include "tests/support/Sanitizers.h"

 #include <gtest/gtest.h>

 #include <algorithm>
 #include <cstdint>
 #include <cstdlib>
 #include <cstring>
 #include <string>
 #include <cstdio>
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
  #include <sanitizer/asan_interface.h>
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
        const auto size = pages * page - 8 - ForkSafeSlabs::redZoneBytes;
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

// A size that takes exactly that many 4 KiB pages, its red zone included.
std::size_t pagesExactly (std::size_t pages)
{
    return pages * 4096 - ForkSafeSlabs::redZoneBytes;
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
// list and be lent twice, or unmap pages still lent: the heap stops the
// process instead, in every build.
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
        // Unmapping a run's pages as a block of its own would unmap the rest of its live slab.
        { "run as a block mapped on its own", 3 * 4096, 100 * 4096 },
        { "small as a block mapped on its own", 48, 100 * 4096 },
        // Read as a slab's block, a mapping has no slab to look in.
        { "mapped on its own as a run", 100 * 4096, 3 * 4096 },
        { "mapped on its own as a small size", 100 * 4096, 48 },
        { "mapped on its own as a shorter mapping", 100 * 4096, 90 * 4096 },
        { "mapped on its own as a longer mapping", 100 * 4096, 200 * 4096 },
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

// A run waiting in its list, or a block mapped on its own that has gone back
// already, given back again: the run would be lent twice, the mapping's
// address unmapped again (whatever holds it now) and the bytes held miscounted.
// The process stops, in every build. (A small block given back twice is
// AddressSanitizer's to tell.)
TEST (ForkSafeSlabs, ARunOrAMappedBlockGivenBackTwiceStopsTheProcess)
{
    struct Row { const char* name; std::size_t pages; bool restOfASlab; };
    const Row rows[] = { { "run of one page", 1, false }, { "run of 64 pages", 64, false },
                         { "the rest of a slab, lent as a run", 3, true }, { "mapped on its own", 100, false } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_DEATH (
            {
                ForkSafeSlabs slabs (4096);
                slabs.allocate (16); // keeps the slab mapped

                // 253 of the slab's 256 pages cut: a run of 64 takes a new
                // slab, and the last three pages of the old one wait as a run.
                if (row.restOfASlab)
                {
                    for (const std::size_t pages : { 60, 60, 60, 60, 11, 64 })
                        slabs.allocate (pagesExactly (pages));
                }

                auto* block = slabs.allocate (pagesExactly (row.pages));
                slabs.release (block, pagesExactly (row.pages), alignof (std::max_align_t));
                slabs.release (block, pagesExactly (row.pages), alignof (std::max_align_t));
            },
            "ForkSafeHeap: a block given back twice");
    }
}

// More blocks mapped on their own than there are records: those without one
// are given back unchecked, and everything goes back.
TEST (ForkSafeSlabs, BlocksMappedOnTheirOwnPastTheRecordsGoBackAsWell)
{
    ForkSafeSlabs slabs (4096, 2);
    const auto size = pagesExactly (70);
    std::vector<void*> blocks;

    for (int i = 0; i < 5; ++i)
        blocks.push_back (slabs.allocate (size));

    EXPECT_EQ (slabs.getMappedBytes(), 5 * 70 * 4096u);

    for (auto* block : blocks)
    {
        EXPECT_FALSE (slabs.isInSlab (block));
        slabs.release (block, size, alignof (std::max_align_t));
    }

    EXPECT_EQ (slabs.getMappedBytes(), 0u);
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

namespace
{
/** Blocks of one size taken one after another: one whose end is where another
    starts when there is one (a write past it lands in a lent block, which no
    poison marks), else the first. */
char* blockJustBeforeAnother (const std::function<void*()>& take, std::size_t size)
{
    std::vector<char*> blocks;

    for (int i = 0; i < 8; ++i)
        blocks.push_back (static_cast<char*> (take()));

    for (auto* block : blocks)
        if (std::find (blocks.begin(), blocks.end(), block + size) != blocks.end())
            return block;

    return blocks.front();
}
} // namespace

// Under AddressSanitizer a block is followed by bytes no block is lent, so a
// read or write one byte past it is reported, whatever its size: the sizes
// that fill their size class or their run exactly (where, without that, the
// next block of the size starts), blocks mapped on their own, and the audio
// buffers, delay lines and voices of 16 to 16384 floats through the heap.
TEST (ForkSafeSlabs, UnderAddressSanitizerAnAccessOnePastAnyBlockIsReported)
{
    if (! lyrntest::underAddressSanitizer)
        GTEST_SKIP() << "red zones are AddressSanitizer's: without it a block ends where the next may start";

    struct Row { std::string name; std::size_t size; bool throughTheHeap, read; };
    std::vector<Row> rows;

    for (const std::size_t floats : { 16, 64, 512, 1024, 4096, 16384 })
        rows.push_back ({ std::to_string (floats) + " floats through the heap", floats * sizeof (float), true, false });

    constexpr auto redZone = ForkSafeSlabs::redZoneBytes;

    for (auto block = ForkSafeSlabs::smallestBlock * 2; block <= ForkSafeSlabs::largestSharedBlock; block *= 2)
        rows.push_back ({ "filling blocks of " + std::to_string (block), block - redZone, false, false });

    const auto largestRun = ForkSafeSlabs (4096).largestRun();

    for (const std::size_t pages : { std::size_t (1), std::size_t (2), std::size_t (3), std::size_t (16), largestRun })
        rows.push_back ({ "filling a run of " + std::to_string (pages) + " pages", pagesExactly (pages), false, false });

    rows.push_back ({ "filling a mapping of its own", pagesExactly (largestRun + 1), false, false });
    rows.push_back ({ "filling a mapping of 256 pages", pagesExactly (256), false, false });
    rows.push_back ({ "ending within the sanitizer's granule", 1001, false, false });
    rows.push_back ({ "read past a filled run", pagesExactly (4), false, true });
    rows.push_back ({ "read past a filled mapping", pagesExactly (largestRun + 1), false, true });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_DEATH (
            {
                ForkSafeSlabs slabs (4096);
                auto* block = static_cast<volatile char*> (blockJustBeforeAnother (
                    [&] { return row.throughTheHeap ? corvane::ForkSafeHeap::allocate (row.size) : slabs.allocate (row.size); },
                    row.size));

                if (row.read)
                    std::printf ("%d\n", (int) block[row.size]);
                else
                    block[row.size] = 1;
            },
            "use-after-poison");
    }
}

// Every size up to past the largest small block, at two alignments, and the
// sizes about the end of every run length and of a block mapped on its own:
// the block's last byte is lent and the byte after it is not, while the next
// block of the size is lent too.
TEST (ForkSafeSlabs, UnderAddressSanitizerTheByteAfterEveryBlockStaysPoisoned)
{
 #if ! LYRN_SLABS_TEST_LEAKS
    GTEST_SKIP() << "red zones are AddressSanitizer's: without it a block ends where the next may start";
 #else
    ForkSafeSlabs slabs (4096);
    auto* keeper = slabs.allocate (16); // keeps a slab mapped between the sizes
    std::vector<std::size_t> sizes;

    for (std::size_t size = 0; size <= ForkSafeSlabs::largestSharedBlock + 64; ++size)
        sizes.push_back (size);

    for (std::size_t pages = 1; pages <= slabs.largestRun() + 2; ++pages)
        for (const std::size_t less : { std::size_t (0), std::size_t (1), std::size_t (7), std::size_t (8), std::size_t (17) })
            sizes.push_back (pagesExactly (pages) - less);

    for (const std::size_t alignment : { alignof (std::max_align_t), std::size_t (64) })
    {
        for (const auto size : sizes)
        {
            auto* block = static_cast<char*> (slabs.allocate (size, alignment));
            auto* next = slabs.allocate (size, alignment);
            const auto lent = std::max (size, std::size_t (1));

            ASSERT_EQ (reinterpret_cast<std::uintptr_t> (block) % alignment, 0u) << size;
            ASSERT_FALSE (__asan_address_is_poisoned (block + lent - 1)) << size;
            ASSERT_TRUE (__asan_address_is_poisoned (block + lent)) << size << " bytes aligned to " << alignment;

            slabs.release (next, size, alignment);
            slabs.release (block, size, alignment);
        }
    }

    slabs.release (keeper, 16, alignof (std::max_align_t));
    EXPECT_EQ (slabs.getMappedBytes(), 0u);
 #endif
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
