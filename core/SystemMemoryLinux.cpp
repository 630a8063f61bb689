#include "core/SystemMemory.h"

#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace corvane
{
void* allocateAlignedMemory (std::size_t bytes, std::size_t alignment) noexcept
{
    void* memory = nullptr;

    if (posix_memalign (&memory, alignment, bytes) != 0)
        return nullptr;

   #ifdef MADV_HUGEPAGE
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

void* mapPages (std::size_t bytes) noexcept
{
    auto* mapped = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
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
