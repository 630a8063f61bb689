#pragma once

#include "core/ForkSafeHeap.h"

#include <cstddef>
#include <new>

namespace corvane
{
/** Base of the classes whose objects the audio thread writes: `new` takes them from
    the ForkSafeHeap, so a fork in the host's process costs the audio thread no page
    fault on them. Empty; derive from it publicly. */
struct ForkSafe
{
    static void* operator new (std::size_t size) { return ForkSafeHeap::allocate (size); }

    static void* operator new (std::size_t size, std::align_val_t alignment)
    {
        return ForkSafeHeap::allocate (size, static_cast<std::size_t> (alignment));
    }

    static void operator delete (void* object, std::size_t size) noexcept { ForkSafeHeap::release (object, size); }

    static void operator delete (void* object, std::size_t size, std::align_val_t alignment) noexcept
    {
        ForkSafeHeap::release (object, size, static_cast<std::size_t> (alignment));
    }

    // The class's own operator new hides the global placement form.
    static void* operator new (std::size_t, void* where) noexcept { return where; }
    static void operator delete (void*, void*) noexcept {}
};
} // namespace corvane
