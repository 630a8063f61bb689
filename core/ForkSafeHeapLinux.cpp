#include "core/ForkSafeHeap.h"

#include "core/ForkSafeMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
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
#if LYRN_HEAP_FOR_SANITIZER
// The sanitizer watches the C++ heap's blocks only.
void* ForkSafeHeap::allocate (std::size_t size, std::size_t alignment)
{
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return ::operator new (size);

    return ::operator new (size, std::align_val_t (alignment));
}

void ForkSafeHeap::release (void* block, std::size_t, std::size_t alignment) noexcept
{
    if (block == nullptr)
        return;

    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete (block);
    else
        ::operator delete (block, std::align_val_t (alignment));
}

std::size_t ForkSafeHeap::getMappedBytes() noexcept { return 0; }
#else
namespace
{
constexpr std::size_t smallestBlock = 16;
constexpr int numSmallSizes = 8; // 16 to 2048 bytes
constexpr std::size_t largestRun = 64; // pages
constexpr std::size_t slabBytes = std::size_t (1) << 20;

static_assert ((smallestBlock << (numSmallSizes - 1)) == ForkSafeHeap::largestSharedBlock);

struct FreeBlock
{
    FreeBlock* next;
};

/** The first page of every slab: its place in the list of slabs, and how many
    of its blocks are out. */
struct Slab
{
    Slab* previous;
    Slab* next;
    std::size_t blocksOut;
};

/** Small blocks by size and runs of whole pages by their length, carved from
    slabs of 1 MiB aligned to their size, so that a block finds its slab by its
    address. What is given back waits in its list for the next of its kind; a
    slab whose blocks have all come back leaves the lists and goes back to the
    system at once, so instances that come and go leave nothing mapped.
    Constant-initialised and never destroyed: an instance may be deleted
    during static destruction. */
struct SharedPages
{
    std::mutex lock;
    FreeBlock* smallBlocks[numSmallSizes] {};
    FreeBlock* runs[largestRun + 1] {};
    Slab* slabs = nullptr;
    Slab* carving = nullptr;  // the slab new pages are cut from
    std::size_t carved = 0;   // its pages cut so far, its own first page included
    std::atomic<std::size_t> mapped { 0 };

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

    static Slab* slabOf (const void* block) noexcept
    {
        return reinterpret_cast<Slab*> (reinterpret_cast<std::uintptr_t> (block) & ~(std::uintptr_t) (slabBytes - 1));
    }

    static std::size_t pagesPerSlab() noexcept { return slabBytes / ForkSafeMemory::pageSize(); }

    char* takePages (std::size_t count)
    {
        const auto page = ForkSafeMemory::pageSize();

        if (carving == nullptr || pagesPerSlab() - carved < count)
        {
            auto* fresh = static_cast<Slab*> (ForkSafeMemory::allocate (slabBytes, slabBytes));
            mapped += slabBytes;

            // What is left of the old slab serves as a run of its length.
            if (carving != nullptr && carved < pagesPerSlab())
                push (runs[pagesPerSlab() - carved], reinterpret_cast<char*> (carving) + carved * page);

            *fresh = { nullptr, slabs, 0 };

            if (slabs != nullptr)
                slabs->previous = fresh;

            slabs = carving = fresh;
            carved = 1;
        }

        auto* pages = reinterpret_cast<char*> (carving) + carved * page;
        carved += count;
        return pages;
    }

    void* takeSmall (int sizeIndex)
    {
        if (smallBlocks[sizeIndex] == nullptr)
        {
            const auto page = ForkSafeMemory::pageSize();
            const auto blockSize = smallestBlock << sizeIndex;
            auto* pages = takePages (1);

            for (auto offset = page; offset >= blockSize; offset -= blockSize)
                push (smallBlocks[sizeIndex], pages + offset - blockSize);
        }

        return lend (pop (smallBlocks[sizeIndex]));
    }

    void* takeRun (std::size_t count)
    {
        return lend (runs[count] != nullptr ? pop (runs[count]) : takePages (count));
    }

    static void* lend (void* block) noexcept
    {
        ++slabOf (block)->blocksOut;
        return block;
    }

    void giveBack (FreeBlock*& list, void* block) noexcept
    {
        push (list, block);
        auto* slab = slabOf (block);

        if (--slab->blocksOut == 0)
            unmapSlab (slab);
    }

    /** Takes the slab's blocks out of the lists and gives its pages back. */
    void unmapSlab (Slab* slab) noexcept
    {
        auto purge = [slab] (FreeBlock*& list)
        {
            for (auto** link = &list; *link != nullptr;)
            {
                if (slabOf (*link) == slab)
                    *link = (*link)->next;
                else
                    link = &(*link)->next;
            }
        };

        for (auto& list : smallBlocks)
            purge (list);

        for (auto& list : runs)
            purge (list);

        (slab->previous != nullptr ? slab->previous->next : slabs) = slab->next;

        if (slab->next != nullptr)
            slab->next->previous = slab->previous;

        if (carving == slab)
            carving = nullptr;

        ForkSafeMemory::release (slab, slabBytes);
        mapped -= slabBytes;
    }
};

// Constant-initialised (constexpr constructors), so ready before any static constructor runs.
SharedPages sharedPages;

int sizeIndexFor (std::size_t bytes) noexcept
{
    int index = 0;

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

void* ForkSafeHeap::allocate (std::size_t size, std::size_t alignment)
{
    const auto bytes = std::max ({ size, alignment, smallestBlock });

    if (bytes > largestSharedBlock && alignment > ForkSafeMemory::pageSize())
        throw std::bad_alloc();

    const auto pages = pagesFor (bytes);

    if (pages > largestRun)
    {
        auto* block = ForkSafeMemory::allocate (pages * ForkSafeMemory::pageSize());
        sharedPages.mapped += pages * ForkSafeMemory::pageSize();
        return block;
    }

    const std::lock_guard<std::mutex> guard (sharedPages.lock);
    return bytes <= largestSharedBlock ? sharedPages.takeSmall (sizeIndexFor (bytes)) : sharedPages.takeRun (pages);
}

void ForkSafeHeap::release (void* block, std::size_t size, std::size_t alignment) noexcept
{
    if (block == nullptr)
        return;

    const auto bytes = std::max ({ size, alignment, smallestBlock });
    const auto pages = pagesFor (bytes);

    if (pages > largestRun)
    {
        ForkSafeMemory::release (block, pages * ForkSafeMemory::pageSize());
        sharedPages.mapped -= pages * ForkSafeMemory::pageSize();
        return;
    }

    const std::lock_guard<std::mutex> guard (sharedPages.lock);
    sharedPages.giveBack (bytes <= largestSharedBlock ? sharedPages.smallBlocks[sizeIndexFor (bytes)] : sharedPages.runs[pages], block);
}

std::size_t ForkSafeHeap::getMappedBytes() noexcept
{
    return sharedPages.mapped.load();
}
#endif
} // namespace corvane
