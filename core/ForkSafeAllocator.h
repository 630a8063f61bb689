#pragma once

#include "core/ForkSafeHeap.h"

#include <cstddef>
#include <vector>

namespace corvane
{
/** A standard allocator over the ForkSafeHeap, for the containers that the audio
    thread writes (delay lines, scratch). Their storage is allocated where it is
    sized, never on the audio thread. */
template <typename T>
struct ForkSafeAllocator
{
    using value_type = T;

    ForkSafeAllocator() noexcept = default;

    template <typename U>
    ForkSafeAllocator (const ForkSafeAllocator<U>&) noexcept {}

    T* allocate (std::size_t n) { return static_cast<T*> (ForkSafeHeap::allocate (n * sizeof (T), alignof (T))); }
    void deallocate (T* p, std::size_t n) noexcept { ForkSafeHeap::release (p, n * sizeof (T), alignof (T)); }

    template <typename U>
    bool operator== (const ForkSafeAllocator<U>&) const noexcept { return true; }

    template <typename U>
    bool operator!= (const ForkSafeAllocator<U>&) const noexcept { return false; }
};

template <typename T>
using ForkSafeVector = std::vector<T, ForkSafeAllocator<T>>;
} // namespace corvane
