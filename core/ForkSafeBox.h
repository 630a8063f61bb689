#pragma once

#include "core/ForkSafeHeap.h"

#include <new>
#include <utility>

namespace corvane
{
/** One T of its own in the ForkSafeHeap, for what the audio thread writes inside an
    object that lives elsewhere (a flag or a value in a component's listener): a
    fork in the host's process then costs the audio thread no page fault on it.
    Construct and destroy it on any thread but the audio thread. */
template <typename T>
class ForkSafeBox
{
public:
    template <typename... Args>
    explicit ForkSafeBox (Args&&... args)
    {
        auto* block = ForkSafeHeap::allocate (sizeof (T), alignof (T));

        try
        {
            object = new (block) T (std::forward<Args> (args)...);
        }
        catch (...)
        {
            ForkSafeHeap::release (block, sizeof (T), alignof (T));
            throw;
        }
    }

    ~ForkSafeBox()
    {
        object->~T();
        ForkSafeHeap::release (object, sizeof (T), alignof (T));
    }

    ForkSafeBox (const ForkSafeBox&) = delete;
    ForkSafeBox& operator= (const ForkSafeBox&) = delete;

    T& operator*() const noexcept  { return *object; }
    T* operator->() const noexcept { return object; }

private:
    T* object = nullptr;
};
} // namespace corvane
