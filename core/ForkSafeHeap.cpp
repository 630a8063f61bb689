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
namespace
{
constexpr std::size_t smallestBlock = 16;
constexpr int numSizes = 8; // 16 to 2048 bytes

static_assert ((smallestBlock << (numSizes - 1)) == ForkSafeHeap::largestSharedBlock);

#if ! LYRN_HEAP_FOR_SANITIZER
constexpr std::size_t slabBytes = 64 * 1024;

std::size_t wholePages (std::size_t bytes) noexcept
{
    const auto page = ForkSafeMemory::pageSize();
    return (bytes + page - 1) / page * page;
}

struct FreeBlock
{
    FreeBlock* next;
};

struct SharedPages
{
    std::mutex lock;
    FreeBlock* freeBlocks[numSizes] {};
    char* slab = nullptr;
    std::size_t slabLeft = 0;

    /** Fills the free list of one size with a fresh page's worth. */
    void carvePage (int sizeIndex)
    {
        const auto page = ForkSafeMemory::pageSize();

        if (slabLeft == 0)
        {
            const auto bytes = wholePages (std::max (slabBytes, page));
            slab = static_cast<char*> (ForkSafeMemory::allocate (bytes));
            slabLeft = bytes;
        }

        const auto blockSize = smallestBlock << sizeIndex;

        for (auto offset = page; offset >= blockSize; offset -= blockSize)
        {
            auto* block = reinterpret_cast<FreeBlock*> (slab + offset - blockSize);
            block->next = freeBlocks[sizeIndex];
            freeBlocks[sizeIndex] = block;
        }

        slab += page;
        slabLeft -= page;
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

    for (auto size = smallestBlock; size < bytes; size <<= 1)
        ++index;

    return index;
}
#endif
} // namespace

void* ForkSafeHeap::allocate (std::size_t size, std::size_t alignment)
{
   #if LYRN_HEAP_FOR_SANITIZER
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return ::operator new (size);

    return ::operator new (size, std::align_val_t (alignment));
   #else
    const auto bytes = std::max ({ size, alignment, smallestBlock });

    if (bytes > largestSharedBlock)
    {
        if (alignment > ForkSafeMemory::pageSize())
            throw std::bad_alloc();

        return ForkSafeMemory::allocate (wholePages (bytes));
    }

    const auto index = sizeIndexFor (bytes);
    auto& pages = sharedPages();
    const std::lock_guard<std::mutex> guard (pages.lock);

    if (pages.freeBlocks[index] == nullptr)
        pages.carvePage (index);

    auto* block = pages.freeBlocks[index];
    pages.freeBlocks[index] = block->next;
    return block;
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
    const auto bytes = std::max ({ size, alignment, smallestBlock });

    if (bytes > largestSharedBlock)
    {
        ForkSafeMemory::release (block, wholePages (bytes));
        return;
    }

    const auto index = sizeIndexFor (bytes);
    auto& pages = sharedPages();
    const std::lock_guard<std::mutex> guard (pages.lock);
    auto* freed = static_cast<FreeBlock*> (block);
    freed->next = pages.freeBlocks[index];
    pages.freeBlocks[index] = freed;
   #endif
}
} // namespace corvane
