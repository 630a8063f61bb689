#include "core/ForkSafeMemory.h"

#include "core/SystemMemory.h"

#include <new>

namespace corvane::ForkSafeMemory
{
std::size_t pageSize() noexcept
{
    return systemPageSize();
}

void* allocate (std::size_t numBytes, std::size_t alignment)
{
    auto* pages = static_cast<volatile char*> (mapPages (numBytes, alignment));

    if (pages == nullptr)
        throw std::bad_alloc();

    // Marked before they are backed, so that they join the neighbouring
    // fork-safe mapping rather than each making one of its own.
    keepOutOfForks (const_cast<char*> (pages), numBytes);

    // Backed now, not at the audio thread's first write.
    for (std::size_t offset = 0; offset < numBytes; offset += pageSize())
        pages[offset] = 0;

    return const_cast<char*> (pages);
}

void release (void* pages, std::size_t numBytes) noexcept
{
    unmapPages (pages, numBytes);
}
} // namespace corvane::ForkSafeMemory
