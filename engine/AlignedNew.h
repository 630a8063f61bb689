#pragma once

#include <cstdlib>
#include <new>

/** Gives a class its own C-heap allocation, so large engine objects come from malloc
    (16-byte aligned on every supported platform) rather than the C++ free store. */
struct AlignedNew
{
    static void* operator new (std::size_t size)
    {
        if (auto* p = std::malloc (size))
            return p;

        throw std::bad_alloc();
    }

    static void operator delete (void* p) noexcept { std::free (p); }
};
