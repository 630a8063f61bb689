#include "core/ForkSafeMemory.h"

#include <new>

#include <windows.h>

// Windows has no fork: committed pages, touched so that the audio thread's first
// write to each takes no demand-zero fault.
namespace corvane::ForkSafeMemory
{
std::size_t pageSize() noexcept
{
    static const auto size = []
    {
        SYSTEM_INFO info {};
        GetSystemInfo (&info);
        return static_cast<std::size_t> (info.dwPageSize);
    }();

    return size;
}

void* allocate (std::size_t numBytes)
{
    auto* pages = static_cast<volatile char*> (VirtualAlloc (nullptr, numBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));

    if (pages == nullptr)
        throw std::bad_alloc();

    for (std::size_t offset = 0; offset < numBytes; offset += pageSize())
        pages[offset] = 0;

    return const_cast<char*> (pages);
}

void release (void* pages, std::size_t) noexcept
{
    if (pages != nullptr)
        VirtualFree (pages, 0, MEM_RELEASE);
}
} // namespace corvane::ForkSafeMemory
