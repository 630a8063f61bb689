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

void* mapPages (std::size_t bytes, std::size_t alignment) noexcept
{
    if (alignment <= systemPageSize())
        return VirtualAlloc (nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);

    // A reservation cannot be given back in part: the aligned pages are
    // committed inside a larger one, which unmapPages finds again.
    auto* reserved = static_cast<char*> (VirtualAlloc (nullptr, bytes + alignment, MEM_RESERVE, PAGE_NOACCESS));

    if (reserved == nullptr)
        return nullptr;

    const auto start = reinterpret_cast<std::uintptr_t> (reserved);
    auto* aligned = reinterpret_cast<char*> ((start + alignment - 1) & ~(std::uintptr_t) (alignment - 1));

    if (VirtualAlloc (aligned, bytes, MEM_COMMIT, PAGE_READWRITE) == nullptr)
    {
        VirtualFree (reserved, 0, MEM_RELEASE);
        return nullptr;
    }

    return aligned;
}

void unmapPages (void* memory, std::size_t) noexcept
{
    MEMORY_BASIC_INFORMATION info {};

    if (memory != nullptr && VirtualQuery (memory, &info, sizeof (info)) != 0)
        VirtualFree (info.AllocationBase, 0, MEM_RELEASE);
}

// Windows has no fork.
void keepOutOfForks (void*, std::size_t) noexcept {}
} // namespace corvane
