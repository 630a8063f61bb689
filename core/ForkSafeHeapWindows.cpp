/*
 * Serves ForkSafeHeap from the C++ heap, maps nothing itself, and ignores sizes.
 */
#include "core/ForkSafeHeap.h"

#include <new>

// Windows has no fork: the C++ heap serves.
namespace corvane
{
void* ForkSafeHeap::allocate (std::size_t size, std::size_t alignment)
{
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return ::operator new (size);

    return ::operator new (size, std::align_val_t (alignment));
}

void ForkSafeHeap::release (void* block, std::size_t, std::size_t alignment) noexcept
{
    if (block == nullptr)
        return;

    // The delete is chosen from the alignment alone, so it must be the one given to allocate.
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete (block);
    else
        ::operator delete (block, std::align_val_t (alignment));
}

std::size_t ForkSafeHeap::getMappedBytes() noexcept { return 0; }
} // namespace corvane
