/*
 * Implements the system memory calls with POSIX: aligned heap blocks from posix_memalign with a
 * huge-page hint, the page size from sysconf, anonymous private mappings trimmed to a requested
 * alignment, and fork exclusion through madvise.
 */
#include "core/SystemMemory.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace corvane
{
void* allocateAlignedMemory (std::size_t bytes, std::size_t alignment) noexcept
{
    void* memory = nullptr;

    // posix_memalign reports failure by its return value and leaves memory unset.
    if (posix_memalign (&memory, alignment, bytes) != 0)
        return nullptr;

   #ifdef MADV_HUGEPAGE
    // The advice's result is ignored; without huge pages the memory still works.
    madvise (memory, bytes, MADV_HUGEPAGE);
   #endif
    return memory;
}

void freeAlignedMemory (void* memory) noexcept
{
    std::free (memory);
}

std::size_t systemPageSize() noexcept
{
    static const auto size = static_cast<std::size_t> (sysconf (_SC_PAGESIZE));
    return size;
}

void* mapPages (std::size_t bytes, std::size_t alignment) noexcept
{
    // Mapped with room to align, and the rest given back.
    const auto extra = alignment > systemPageSize() ? alignment - systemPageSize() : 0;
    // Example: with 4 KB pages and 2 MB alignment, extra is 2 MB less 4 KB. mmap returns a
    // page-aligned start, so the aligned address lies at most extra bytes in, and a full `bytes`
    // still fits after it.
    auto* mapped = mmap (nullptr, bytes + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (mapped == MAP_FAILED)
        return nullptr;

    if (extra == 0)
        return mapped;

    const auto start = reinterpret_cast<std::uintptr_t> (mapped);
    const auto aligned = (start + alignment - 1) & ~(std::uintptr_t) (alignment - 1);
    const auto before = static_cast<std::size_t> (aligned - start);

    // The unused head and tail are unmapped, leaving exactly `bytes` mapped, which is the size
    // unmapPages must later be given.
    if (before > 0)
        munmap (mapped, before);

    if (extra > before)
        munmap (reinterpret_cast<char*> (aligned) + bytes, extra - before);

    return reinterpret_cast<void*> (aligned);
}

void unmapPages (void* memory, std::size_t bytes) noexcept
{
    if (memory != nullptr)
        munmap (memory, bytes);
}

void keepOutOfForks (void* pages, std::size_t bytes) noexcept
{
    madvise (pages, bytes, MADV_DONTFORK);
}
} // namespace corvane
