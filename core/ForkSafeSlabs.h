#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
 #define LYRN_SLABS_POISONED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define LYRN_SLABS_POISONED 1
 #endif
#endif

namespace corvane
{
/** The ForkSafeHeap's blocks where there is fork (Linux): slabs of 1 MiB of
    ForkSafeMemory pages, aligned to their size so that a block finds its slab
    by its address.

    Blocks of up to largestSharedBlock bytes share pages (power-of-two sizes,
    each with its own free list); larger ones take runs of whole pages, each
    length with its own free list, up to largestRun() pages: 64, or fewer where
    pages are so large that 64 of them and the slab's own first page would not
    fit in a slab. What is given back waits in its list for the next of its
    kind; a slab whose blocks have all come back leaves the lists and goes back
    to the system at once. Blocks larger still are mapped on their own, aligned
    to a slab's size too, and recorded with their size.

    A block given back with a size of another kind than it was taken with
    (another small size, another run length, a run as a block mapped on its own
    or the other way round, another length of its own mapping), or a run or a
    block mapped on its own given back twice, stops the process with a
    message: it would join the wrong list and be lent over its neighbours, or
    unmap pages still lent. A block's address tells which it can be: a slab's
    blocks never start on a slab boundary, a block mapped on its own always does.

    Under AddressSanitizer every byte that is not lent is poisoned, and every
    block takes redZoneBytes more than it is lent (after its size rounded up to
    AddressSanitizer's granule of 8 bytes) that stay poisoned: a read or write
    past a block, a use of a freed block, a block given back twice or with a
    larger size of its kind are reported as well. LeakSanitizer scans the slabs
    for pointers, skipping the poisoned bytes, so what lent blocks point to is
    not leaked and what freed ones held hides no leak.

    The page size is the system's unless one is given: with another, the slabs
    are laid out as on a system with pages of that size (a power of two from
    4 KiB). One lock guards the slabs: any thread but the audio thread. Blocks
    mapped on their own are taken and given back without it.

    Constant-initialised and trivially destroyed, so that the heap's instance
    serves before any static constructor runs and after every static
    destructor (an instance of the plug-in may be deleted then). */
class ForkSafeSlabs
{
public:
    static constexpr std::size_t slabBytes = std::size_t (1) << 20;
    static constexpr std::size_t largestSharedBlock = 2048;
    static constexpr std::size_t smallestBlock = 16;
    static constexpr std::size_t mostRunPages = 64;

    /** Under AddressSanitizer, the bytes after every block (past its size
        rounded up to the sanitizer's granule of 8) that are never lent; none
        elsewhere, where the layout is as tight as it can be. */
   #if LYRN_SLABS_POISONED
    static constexpr std::size_t redZoneBytes = 16;
   #else
    static constexpr std::size_t redZoneBytes = 0;
   #endif

    /** Blocks mapped on their own that are recorded with their size (an
        instance holds two); past that many at once, the rest are given back
        unchecked. */
    static constexpr std::size_t mostRecordedMappings = 1024;

    /** mappingsToRecord (0 for mostRecordedMappings) is for the tests, which
        fill the records. The defaults leave the whole object zero, so that the
        heap's instance takes no room in the binary. */
    constexpr explicit ForkSafeSlabs (std::size_t pageSizeToUse = 0, std::size_t mappingsToRecord = 0) noexcept
        : fixedPageSize (pageSizeToUse),
          fewerMappingsRecorded (mappingsToRecord < mostRecordedMappings ? mappingsToRecord : 0)
    {
    }

    /** size bytes aligned to alignment (a power of two, at most a page); throws
        std::bad_alloc. */
    void* allocate (std::size_t size, std::size_t alignment = alignof (std::max_align_t));

    /** Gives back a block with the size and alignment it was allocated with. */
    void release (void* block, std::size_t size, std::size_t alignment = alignof (std::max_align_t)) noexcept;

    /** The bytes held from the system now. */
    std::size_t getMappedBytes() const noexcept { return mapped.load(); }

    std::size_t pageSize() const noexcept;

    /** The longest run of pages a slab lends; longer blocks are mapped on their own. */
    std::size_t largestRun() const noexcept;

    /** Whether the block was lent by a slab rather than mapped on its own (for checks). */
    bool isInSlab (const void* block) const;

private:
    static constexpr int numSmallSizes = 8; // 16 to 2048 bytes
    static constexpr std::size_t smallestPageSize = 4096;

    struct FreeBlock;
    struct Slab;

    static Slab* slabOf (const void* block) noexcept;
    static FreeBlock* linkOf (FreeBlock* block) noexcept;
    static void setLink (FreeBlock* block, FreeBlock* next) noexcept;
    static void push (FreeBlock*& list, void* block) noexcept;
    static void* pop (FreeBlock*& list) noexcept;
    static void* lend (void* block, std::size_t size) noexcept;

    /** A block mapped on its own: its address (0 when the record is free) and length in pages. */
    struct Mapping
    {
        std::atomic<std::uintptr_t> block { 0 };
        std::atomic<std::size_t> pages { 0 };
    };

    std::size_t pagesPerSlab() const noexcept { return slabBytes / pageSize(); }
    std::size_t recordedMappings() const noexcept { return fewerMappingsRecorded != 0 ? fewerMappingsRecorded : mostRecordedMappings; }
    std::size_t pagesFor (std::size_t bytes) const noexcept;

    char* takePages (std::size_t count, std::uint8_t kind);
    void* takeSmall (int sizeIndex, std::size_t size);
    void* takeRun (std::size_t count, std::size_t size);
    void giveBack (void* block, std::size_t size, std::size_t bytes) noexcept;
    void unmapSlab (Slab* slab) noexcept;
    void* mapOnItsOwn (std::size_t size, std::size_t pages);
    void unmapOnItsOwn (void* block, std::size_t size, std::size_t pages) noexcept;

    const std::size_t fixedPageSize;
    const std::size_t fewerMappingsRecorded;
    mutable std::mutex lock;
    FreeBlock* smallBlocks[numSmallSizes] {};
    FreeBlock* runs[mostRunPages + 1] {};
    Slab* slabs = nullptr;
    Slab* carving = nullptr;  // the slab new pages are cut from
    std::size_t carved = 0;   // its pages cut so far, its own first page included
    std::atomic<std::size_t> mapped { 0 };
    Mapping mappings[mostRecordedMappings] {};
    std::atomic<std::size_t> unrecordedMappings { 0 };
};
} // namespace corvane
