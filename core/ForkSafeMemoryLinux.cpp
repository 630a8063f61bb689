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
    // Populated: every page is backed now, not at the audio thread's first write.
    auto* pages = mmap (nullptr, numBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);

    if (pages == MAP_FAILED)
        throw std::bad_alloc();

    // A fork then neither copies nor write-protects them. Should the kernel refuse,
    // the pages still serve, as any memory would.
    madvise (pages, numBytes, MADV_DONTFORK);
    return pages;
}

void release (void* pages, std::size_t numBytes) noexcept
{
    if (pages != nullptr)
        munmap (pages, numBytes);
}
} // namespace corvane::ForkSafeMemory
