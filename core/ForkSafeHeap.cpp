/*
 * Hands out blocks for ForkSafeHeap. Under AddressSanitizer it passes each request to the C++
 * operators new and delete. Otherwise it serves sizes up to 2048 bytes from one free list per
 * power-of-two size, and runs of up to 64 pages from one list per length, both cut from 256-page
 * slabs of ForkSafeMemory. Anything longer is mapped and unmapped on its own. A single
 * mutex-guarded SharedPages holds the lists and the slab being cut, and its slabs are never
 * unmapped. release must get the size and alignment that allocate got, since those alone pick the
 * list.
 */
#include "core/ForkSafeHeap.h"

#include "core/ForkSafeMemory.h"

#include <algorithm>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
 #define LYRN_HEAP_FOR_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define LYRN_HEAP_FOR_SANITIZER 1
 #endif
#endif

namespace corvane
{
#if ! LYRN_HEAP_FOR_SANITIZER
namespace
{
constexpr std::size_t smallestBlock = 16;
constexpr int numSmallSizes = 8; // 16 to 2048 bytes
constexpr std::size_t largestRun = 64; // pages
// With 4096-byte pages a slab is 1 MiB, room for four of the longest runs.
constexpr std::size_t slabPages = 256;

static_assert ((smallestBlock << (numSmallSizes - 1)) == ForkSafeHeap::largestSharedBlock);

struct FreeBlock
{
    FreeBlock* next;
};

/** Small blocks by size, runs of whole pages by their length, all carved from
    slabs; what is given back waits in its list for the next of its kind. Mapping
    and unmapping costs system calls and a fault a page: an instance built where
    another was destroyed takes none. */
struct SharedPages
{
    std::mutex lock;
    FreeBlock* smallBlocks[numSmallSizes] {};
    FreeBlock* runs[largestRun + 1] {};
    char* slab = nullptr;
    // Counts the uncut pages starting at slab.
    std::size_t slabLeft = 0; // pages

    static void push (FreeBlock*& list, void* block) noexcept
    {
        auto* freed = static_cast<FreeBlock*> (block);
        freed->next = list;
        list = freed;
    }

    static void* pop (FreeBlock*& list) noexcept
    {
        auto* block = list;
        list = block->next;
        return block;
    }

    char* takePages (std::size_t count)
    {
        const auto page = ForkSafeMemory::pageSize();

        // A run never spans two slabs. The old slab's tail goes into runs, whose index stays below
        // 64 because slabLeft < count.
        if (slabLeft < count)
        {
            auto* fresh = static_cast<char*> (ForkSafeMemory::allocate (slabPages * page));

            // What is left of the old slab serves as a run of its length.
            if (slabLeft > 0)
                push (runs[slabLeft], slab);

            slab = fresh;
            slabLeft = slabPages;
        }

        auto* pages = slab;
        slab += count * page;
        slabLeft -= count;
        return pages;
    }

    void* takeSmall (int sizeIndex)
    {
        if (smallBlocks[sizeIndex] == nullptr)
        {
            const auto page = ForkSafeMemory::pageSize();
            const auto blockSize = smallestBlock << sizeIndex;
            auto* pages = takePages (1);

            // Pushed from the page's end backwards so that pops start at its first byte: with
            // 4096-byte pages and 128-byte blocks, 32 blocks are pushed, the last at offset 0.
            for (auto offset = page; offset >= blockSize; offset -= blockSize)
                push (smallBlocks[sizeIndex], pages + offset - blockSize);
        }

        return pop (smallBlocks[sizeIndex]);
    }

    void* takeRun (std::size_t count)
    {
        return runs[count] != nullptr ? pop (runs[count]) : takePages (count);
    }
};

SharedPages& sharedPages()
{
    // Never destroyed: an instance may be deleted during static destruction.
    static auto* pages = new SharedPages();
    return *pages;
}

int sizeIndexFor (std::size_t bytes) noexcept
{
    int index = 0;

    // For 100 bytes the size climbs through 32, 64 and 128, giving index 3, a 128-byte block.
    for (auto size = smallestBlock; size < bytes; size <<= 1)
        ++index;

    return index;
}

std::size_t pagesFor (std::size_t bytes) noexcept
{
    const auto page = ForkSafeMemory::pageSize();
    return (bytes + page - 1) / page;
}
} // namespace
#endif

void* ForkSafeHeap::allocate (std::size_t size, std::size_t alignment)
{
   #if LYRN_HEAP_FOR_SANITIZER
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return ::operator new (size);

    return ::operator new (size, std::align_val_t (alignment));
   #else
    // Small blocks sit at multiples of their power-of-two size within page-aligned pages, and runs
    // start on pages, so bytes at least alignment keeps every block aligned.
    const auto bytes = std::max ({ size, alignment, smallestBlock });

    // Since bytes is never below alignment, this refuses any alignment beyond a page.
    if (bytes > largestSharedBlock && alignment > ForkSafeMemory::pageSize())
        throw std::bad_alloc();

    const auto pages = pagesFor (bytes);

    if (pages > largestRun)
        return ForkSafeMemory::allocate (pages * ForkSafeMemory::pageSize());

    auto& shared = sharedPages();
    const std::lock_guard<std::mutex> guard (shared.lock);
    return bytes <= largestSharedBlock ? shared.takeSmall (sizeIndexFor (bytes)) : shared.takeRun (pages);
   #endif
}

void ForkSafeHeap::release (void* block, std::size_t size, std::size_t alignment) noexcept
{
    if (block == nullptr)
        return;

   #if LYRN_HEAP_FOR_SANITIZER
    (void) size;

    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete (block);
    else
        ::operator delete (block, std::align_val_t (alignment));
   #else
    // Derived exactly as in allocate, so the same size and alignment lead back to the list the
    // block came from.
    const auto bytes = std::max ({ size, alignment, smallestBlock });
    const auto pages = pagesFor (bytes);

    if (pages > largestRun)
    {
        ForkSafeMemory::release (block, pages * ForkSafeMemory::pageSize());
        return;
    }

    auto& shared = sharedPages();
    const std::lock_guard<std::mutex> guard (shared.lock);
    SharedPages::push (bytes <= largestSharedBlock ? shared.smallBlocks[sizeIndexFor (bytes)] : shared.runs[pages], block);
   #endif
}
} // namespace corvane
