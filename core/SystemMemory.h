#pragma once

#include <cstddef>

/** Large pixel buffers straight from the system: one header, one source per
    platform (SystemMemoryLinux.cpp, SystemMemoryWindows.cpp). */
namespace corvane
{
/** Memory aligned to `alignment` (a power of two, a multiple of the pointer
    size), on transparent huge pages where the system offers them; not
    cleared. nullptr when there is none. Freed with freeAlignedMemory. */
void* allocateAlignedMemory (std::size_t bytes, std::size_t alignment) noexcept;
void freeAlignedMemory (void* memory) noexcept;

/** Whole pages of their own, reading as zero, handed back to the system
    when freed. nullptr when there are none. Freed with unmapPages and the
    same size. */
void* mapPages (std::size_t bytes) noexcept;
void unmapPages (void* memory, std::size_t bytes) noexcept;
} // namespace corvane
