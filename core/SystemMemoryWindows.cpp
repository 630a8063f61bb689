#include "core/SystemMemory.h"

#include <cstdint>
#include <malloc.h>
#include <windows.h>

namespace corvane
{
// Large pages need a privilege that programs do not hold: plain pages here.
void* allocateAlignedMemory (std::size_t bytes, std::size_t alignment) noexcept
{
    return _aligned_malloc (bytes, alignment);
}

void freeAlignedMemory (void* memory) noexcept
{
    _aligned_free (memory);
}

std::size_t systemPageSize() noexcept
{
    static const auto size = []
    {
        SYSTEM_INFO info {};
        GetSystemInfo (&info);
        return static_cast<std::size_t> (info.dwPageSize);
    }();

    return size;
}

// Nothing here asks for more than a page's alignment: the slabs that do are Linux's.
void* mapPages (std::size_t bytes, std::size_t alignment) noexcept
{
    if (alignment > systemPageSize())
        return nullptr;

    return VirtualAlloc (nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmapPages (void* memory, std::size_t) noexcept
{
    if (memory != nullptr)
        VirtualFree (memory, 0, MEM_RELEASE);
}

// Windows has no fork.
void keepOutOfForks (void*, std::size_t) noexcept {}
} // namespace corvane
