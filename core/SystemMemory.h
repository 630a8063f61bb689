#pragma once

#include <cstddef>

/** Memory straight from the system, for what the allocator should not serve:
    large pixel buffers, and the pages the audio thread writes
    (ForkSafeMemory). One header, one source per platform
    (SystemMemoryLinux.cpp, SystemMemoryWindows.cpp). Any thread but the
    audio thread. */
namespace corvane
{
/** Memory aligned to `alignment` (a power of two, a multiple of the pointer
    size), on transparent huge pages where the system offers them; not
    cleared. nullptr when there is none. Freed with freeAlignedMemory. */
void* allocateAlignedMemory (std::size_t bytes, std::size_t alignment) noexcept;
void freeAlignedMemory (void* memory) noexcept;

/** The size of the system's pages. */
std::size_t systemPageSize() noexcept;

/** Whole pages of their own, reading as zero, handed back to the system
    when freed; on Linux aligned to `alignment` when it is larger than a page
    (a power of two), elsewhere nullptr for such an alignment. nullptr when
    there are none. Freed with unmapPages and the same size. */
void* mapPages (std::size_t bytes, std::size_t alignment = 0) noexcept;
void unmapPages (void* memory, std::size_t bytes) noexcept;

/** Leaves mapped pages out of the process's forks: a fork neither copies nor
    write-protects them, so writing them never faults on a fork's account.
    Call before the pages are first written. Nothing where there is no fork,
    or when the system refuses (the pages still serve). */
void keepOutOfForks (void* pages, std::size_t bytes) noexcept;
} // namespace corvane
