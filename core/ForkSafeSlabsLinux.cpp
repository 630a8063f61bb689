#include "core/ForkSafeSlabs.h"

#include "core/ForkSafeMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

#if LYRN_SLABS_POISONED
 #include <sanitizer/asan_interface.h>
 #include <sanitizer/lsan_interface.h>
#endif

namespace corvane
{
/** A block in its free list; the link is the block's first word. */
struct ForkSafeSlabs::FreeBlock
{
    FreeBlock* next;
};

/** The first page of every slab: its place in the list of slabs, how many of
    its blocks are out, and what each page was cut for (the block size of a
    page of small blocks, or the length of the run that starts there and
    whether it is lent), so that a block given back with another size, or a
    run given back twice, is told. */
struct ForkSafeSlabs::Slab
{
    Slab* previous;
    Slab* next;
    std::size_t blocksOut;
    std::uint8_t pageKinds[slabBytes / smallestPageSize];
};

namespace
{
constexpr std::uint8_t slabSmallPage = 0x80; // | size index; a lent run's first page holds its length
constexpr std::uint8_t slabFreeRun = 0xc0;   // | its length - 1: a run waiting in its list

static_assert ((ForkSafeSlabs::smallestBlock << 7) == ForkSafeSlabs::largestSharedBlock);
static_assert (ForkSafeSlabs::mostRunPages < slabSmallPage && ForkSafeSlabs::mostRunPages <= 0x40);

std::uint8_t slabRunKind (std::size_t pages, bool lent) noexcept
{
    return static_cast<std::uint8_t> (lent ? pages : slabFreeRun | (pages - 1));
}

// What is not lent reads as poisoned to AddressSanitizer; elsewhere these do nothing.
void poisonSlabBytes ([[maybe_unused]] const void* start, [[maybe_unused]] std::size_t bytes) noexcept
{
   #if LYRN_SLABS_POISONED
    ASAN_POISON_MEMORY_REGION (start, bytes);
   #endif
}

void unpoisonSlabBytes ([[maybe_unused]] const void* start, [[maybe_unused]] std::size_t bytes) noexcept
{
   #if LYRN_SLABS_POISONED
    ASAN_UNPOISON_MEMORY_REGION (start, bytes);
   #endif
}

/** Under AddressSanitizer, false when the block's first `bytes` are not all
    lent: it came back already, or is given back with a larger size. */
bool isLentInFull ([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) noexcept
{
   #if LYRN_SLABS_POISONED
    return __asan_region_is_poisoned (block, bytes) == nullptr;
   #else
    return true;
   #endif
}

// LeakSanitizer scans no mapped pages of its own accord: what lent blocks point to would look leaked.
void scanSlabForLeaks ([[maybe_unused]] const void* start, [[maybe_unused]] std::size_t bytes) noexcept
{
   #if LYRN_SLABS_POISONED
    __lsan_register_root_region (start, bytes);
   #endif
}

void stopScanningSlab ([[maybe_unused]] const void* start, [[maybe_unused]] std::size_t bytes) noexcept
{
   #if LYRN_SLABS_POISONED
    __lsan_unregister_root_region (start, bytes);
   #endif
}

// Going on would lend a block twice or unmap a slab with live blocks in it.
[[noreturn]] void slabFault (const char* what, const void* block, std::size_t size) noexcept
{
    std::fprintf (stderr, "ForkSafeHeap: %s (block %p, %zu bytes)\n", what, block, size);
   #if LYRN_SLABS_POISONED
    __sanitizer_print_stack_trace();
   #endif
    std::abort();
}

int slabSizeIndexFor (std::size_t bytes) noexcept
{
    int index = 0;

    for (auto size = ForkSafeSlabs::smallestBlock; size < bytes; size <<= 1)
        ++index;

    return index;
}

// Zero-sized blocks are lent one byte, so that a lent block is told from a free one.
std::size_t slabLentBytes (std::size_t size) noexcept { return std::max (size, std::size_t (1)); }

// Larger sizes are refused: with a red zone, a page and the alignment they would wrap around.
constexpr std::size_t slabLargestSize = std::numeric_limits<std::size_t>::max() / 2;

/** The bytes a block takes: under AddressSanitizer, what it is lent rounded up
    to the sanitizer's granule and a red zone that stays poisoned, so that the
    block never ends where the next one starts. */
std::size_t slabBlockBytes (std::size_t size, std::size_t alignment) noexcept
{
    constexpr std::size_t granule = 8;
    const auto reserved = ForkSafeSlabs::redZoneBytes == 0
                              ? size
                              : (slabLentBytes (size) + granule - 1) / granule * granule + ForkSafeSlabs::redZoneBytes;
    return std::max ({ reserved, alignment, ForkSafeSlabs::smallestBlock });
}

bool startsASlab (const void* block) noexcept
{
    return (reinterpret_cast<std::uintptr_t> (block) & (ForkSafeSlabs::slabBytes - 1)) == 0;
}
} // namespace

std::size_t ForkSafeSlabs::pageSize() const noexcept
{
    return fixedPageSize != 0 ? fixedPageSize : ForkSafeMemory::pageSize();
}

std::size_t ForkSafeSlabs::largestRun() const noexcept
{
    // The slab's own first page and the run within its 1 MiB, whatever the page size.
    return std::min (mostRunPages, pagesPerSlab() - 1);
}

bool ForkSafeSlabs::isInSlab (const void* block) const
{
    const std::lock_guard<std::mutex> guard (lock);

    for (auto* slab = slabs; slab != nullptr; slab = slab->next)
        if (slab == slabOf (block))
            return true;

    return false;
}

std::size_t ForkSafeSlabs::pagesFor (std::size_t bytes) const noexcept
{
    const auto page = pageSize();
    return bytes / page + (bytes % page != 0 ? 1 : 0);
}

ForkSafeSlabs::Slab* ForkSafeSlabs::slabOf (const void* block) noexcept
{
    return reinterpret_cast<Slab*> (reinterpret_cast<std::uintptr_t> (block) & ~(std::uintptr_t) (slabBytes - 1));
}

// A free block's link is opened for the heap's own reads and writes only.
ForkSafeSlabs::FreeBlock* ForkSafeSlabs::linkOf (FreeBlock* block) noexcept
{
    unpoisonSlabBytes (block, sizeof (FreeBlock));
    auto* next = block->next;
    poisonSlabBytes (block, sizeof (FreeBlock));
    return next;
}

void ForkSafeSlabs::setLink (FreeBlock* block, FreeBlock* next) noexcept
{
    unpoisonSlabBytes (block, sizeof (FreeBlock));
    block->next = next;
    poisonSlabBytes (block, sizeof (FreeBlock));
}

void ForkSafeSlabs::push (FreeBlock*& list, void* block) noexcept
{
    auto* freed = static_cast<FreeBlock*> (block);
    setLink (freed, list);
    list = freed;
}

void* ForkSafeSlabs::pop (FreeBlock*& list) noexcept
{
    auto* block = list;
    list = linkOf (block);
    return block;
}

void* ForkSafeSlabs::lend (void* block, std::size_t size) noexcept
{
    ++slabOf (block)->blocksOut;
    unpoisonSlabBytes (block, slabLentBytes (size));
    return block;
}

char* ForkSafeSlabs::takePages (std::size_t count, std::uint8_t kind)
{
    const auto page = pageSize();
    const auto perSlab = pagesPerSlab();

    if (carving == nullptr || perSlab - carved < count)
    {
        auto* fresh = static_cast<Slab*> (ForkSafeMemory::allocate (slabBytes, slabBytes));
        mapped += slabBytes;
        scanSlabForLeaks (fresh, slabBytes);
        poisonSlabBytes (fresh + 1, slabBytes - sizeof (Slab));

        // What is left of the old slab (shorter than any run it could not
        // give) serves as a run of its length.
        if (carving != nullptr && carved < perSlab)
        {
            const auto left = perSlab - carved;
            carving->pageKinds[carved] = slabRunKind (left, false);
            push (runs[left], reinterpret_cast<char*> (carving) + carved * page);
        }

        new (fresh) Slab { nullptr, slabs, 0, {} };

        if (slabs != nullptr)
            slabs->previous = fresh;

        slabs = carving = fresh;
        carved = 1;
    }

    carving->pageKinds[carved] = kind;
    auto* pages = reinterpret_cast<char*> (carving) + carved * page;
    carved += count;
    return pages;
}

void* ForkSafeSlabs::takeSmall (int sizeIndex, std::size_t size)
{
    if (smallBlocks[sizeIndex] == nullptr)
    {
        const auto page = pageSize();
        const auto blockSize = smallestBlock << sizeIndex;
        auto* pages = takePages (1, static_cast<std::uint8_t> (slabSmallPage | sizeIndex));

        for (auto offset = page; offset >= blockSize; offset -= blockSize)
            push (smallBlocks[sizeIndex], pages + offset - blockSize);
    }

    return lend (pop (smallBlocks[sizeIndex]), size);
}

void* ForkSafeSlabs::takeRun (std::size_t count, std::size_t size)
{
    if (runs[count] == nullptr)
        return lend (takePages (count, slabRunKind (count, true)), size);

    auto* run = pop (runs[count]);
    auto* slab = slabOf (run);
    slab->pageKinds[static_cast<std::size_t> (static_cast<char*> (run) - reinterpret_cast<char*> (slab)) / pageSize()] = slabRunKind (count, true);
    return lend (run, size);
}

void ForkSafeSlabs::giveBack (void* block, std::size_t size, std::size_t bytes) noexcept
{
    const auto page = pageSize();
    const bool small = bytes <= largestSharedBlock;
    const auto sizeIndex = slabSizeIndexFor (bytes);
    const auto count = pagesFor (bytes);
    const auto blockBytes = small ? smallestBlock << sizeIndex : count * page;
    const auto kind = small ? static_cast<std::uint8_t> (slabSmallPage | sizeIndex) : slabRunKind (count, true);

    auto* slab = slabOf (block);
    const auto offset = static_cast<std::size_t> (static_cast<char*> (block) - reinterpret_cast<char*> (slab));

    // A block mapped on its own starts a slab's span: it has no slab to look in.
    if (offset < page)
        slabFault ("a block given back with another size than it was taken with", block, size);

    auto& pageKind = slab->pageKinds[offset / page];

    if (! small && pageKind == slabRunKind (count, false))
        slabFault ("a block given back twice", block, size);

    if (pageKind != kind || offset % std::min (blockBytes, page) != 0)
        slabFault ("a block given back with another size than it was taken with", block, size);

    if (! isLentInFull (block, 1))
        slabFault ("a block given back twice", block, size);

    if (! isLentInFull (block, slabLentBytes (size)))
        slabFault ("a block given back with another size than it was taken with", block, size);

    // Poisoned, what it held hides no leak: LeakSanitizer skips poisoned words.
    poisonSlabBytes (block, blockBytes);
    push (small ? smallBlocks[sizeIndex] : runs[count], block);

    if (! small)
        pageKind = slabRunKind (count, false);

    if (--slab->blocksOut == 0)
        unmapSlab (slab);
}

void ForkSafeSlabs::unmapSlab (Slab* slab) noexcept
{
    auto purge = [slab] (FreeBlock*& list)
    {
        FreeBlock* previous = nullptr;

        for (auto* block = list; block != nullptr;)
        {
            auto* next = linkOf (block);

            if (slabOf (block) != slab)
                previous = block;
            else if (previous != nullptr)
                setLink (previous, next);
            else
                list = next;

            block = next;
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

    // The pages may be mapped again for anything: they leave unpoisoned.
    stopScanningSlab (slab, slabBytes);
    unpoisonSlabBytes (slab, slabBytes);
    ForkSafeMemory::release (slab, slabBytes);
    mapped -= slabBytes;
}

void* ForkSafeSlabs::mapOnItsOwn (std::size_t size, std::size_t pages)
{
    const auto bytes = pages * pageSize();

    // Aligned to a slab's size, which no block of a slab starts on: a block
    // given back at the other kind of size is told by its address alone.
    auto* block = static_cast<char*> (ForkSafeMemory::allocate (bytes, slabBytes));
    mapped += bytes;
    scanSlabForLeaks (block, bytes);
    poisonSlabBytes (block + slabLentBytes (size), bytes - slabLentBytes (size));

    // Recorded from the slot its address picks onwards, without a lock.
    const auto address = reinterpret_cast<std::uintptr_t> (block);
    const auto records = recordedMappings();
    const auto first = static_cast<std::size_t> (address / slabBytes) % records;

    for (std::size_t i = 0; i < records; ++i)
    {
        auto& record = mappings[(first + i) % records];
        std::uintptr_t free = 0;

        if (record.block.load (std::memory_order_relaxed) == 0
            && record.block.compare_exchange_strong (free, address, std::memory_order_acquire))
        {
            // Only the one the block is handed to can give it back and read this.
            record.pages.store (pages, std::memory_order_relaxed);
            return block;
        }
    }

    ++unrecordedMappings;
    return block;
}

void ForkSafeSlabs::unmapOnItsOwn (void* block, std::size_t size, std::size_t pages) noexcept
{
    if (! startsASlab (block))
        slabFault ("a block given back with another size than it was taken with", block, size);

    const auto address = reinterpret_cast<std::uintptr_t> (block);
    const auto records = recordedMappings();
    const auto first = static_cast<std::size_t> (address / slabBytes) % records;
    bool recorded = false;

    for (std::size_t i = 0; i < records && ! recorded; ++i)
    {
        auto& record = mappings[(first + i) % records];

        if (record.block.load (std::memory_order_acquire) != address)
            continue;

        if (record.pages.load (std::memory_order_relaxed) != pages)
            slabFault ("a block given back with another size than it was taken with", block, size);

        auto expected = address;

        if (! record.block.compare_exchange_strong (expected, 0, std::memory_order_acq_rel))
            slabFault ("a block given back twice", block, size);

        recorded = true;
    }

    // Not recorded: given back already (or never lent), unless it is one of
    // those that found no free record.
    if (! recorded)
    {
        auto unrecorded = unrecordedMappings.load();

        do
        {
            if (unrecorded == 0)
                slabFault ("a block given back twice, or one never lent", block, size);
        }
        while (! unrecordedMappings.compare_exchange_weak (unrecorded, unrecorded - 1));
    }

    if (! isLentInFull (block, slabLentBytes (size)))
        slabFault ("a block given back with another size than it was taken with", block, size);

    const auto bytes = pages * pageSize();
    stopScanningSlab (block, bytes);
    unpoisonSlabBytes (block, bytes);
    ForkSafeMemory::release (block, bytes);
    mapped -= bytes;
}

void* ForkSafeSlabs::allocate (std::size_t size, std::size_t alignment)
{
    const auto page = pageSize();

    if (alignment > page || size > slabLargestSize)
        throw std::bad_alloc();

    const auto bytes = slabBlockBytes (size, alignment);
    const auto pages = pagesFor (bytes);

    if (pages > largestRun())
        return mapOnItsOwn (size, pages);

    const std::lock_guard<std::mutex> guard (lock);
    return bytes <= largestSharedBlock ? takeSmall (slabSizeIndexFor (bytes), size) : takeRun (pages, size);
}

void ForkSafeSlabs::release (void* block, std::size_t size, std::size_t alignment) noexcept
{
    if (block == nullptr)
        return;

    if (size > slabLargestSize || alignment > pageSize())
        slabFault ("a block given back with another size than it was taken with", block, size);

    const auto bytes = slabBlockBytes (size, alignment);
    const auto pages = pagesFor (bytes);

    if (pages > largestRun())
    {
        unmapOnItsOwn (block, size, pages);
        return;
    }

    const std::lock_guard<std::mutex> guard (lock);
    giveBack (block, size, bytes);
}
} // namespace corvane
