#include "core/ForkSafeMemory.h"

#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace corvane::ForkSafeMemory
{
std::size_t pageSize() noexcept
{
    static const auto size = static_cast<std::size_t> (sysconf (_SC_PAGESIZE));
    return size;
}

void* allocate (std::size_t numBytes)
{
    auto* pages = mmap (nullptr, numBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (pages == MAP_FAILED)
        throw std::bad_alloc();

    // A fork then neither copies nor write-protects them. Marked before they are
    // backed, so that they join the neighbouring fork-safe mapping rather than
    // each making one of its own. Should the kernel refuse, the pages still
    // serve, as any memory would.
    madvise (pages, numBytes, MADV_DONTFORK);

    // Backed now, not at the audio thread's first write.
    for (std::size_t offset = 0; offset < numBytes; offset += pageSize())
        static_cast<volatile char*> (pages)[offset] = 0;

    return pages;
}

void release (void* pages, std::size_t numBytes) noexcept
{
    if (pages != nullptr)
        munmap (pages, numBytes);
}
} // namespace corvane::ForkSafeMemory
