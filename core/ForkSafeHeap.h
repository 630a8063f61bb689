#pragma once

#include <cstddef>

namespace corvane
{
/** Blocks of any size in ForkSafeMemory pages, for the objects and buffers that the
    audio thread writes while it renders (voices, units, parameters, delay lines).

    Blocks of up to largestSharedBlock bytes share pages (power-of-two sizes, each
    with its own free list); larger ones take runs of whole pages, up to 64, each
    length with its own free list; all are carved from slabs that are kept for
    reuse. Blocks larger still are mapped on their own. One lock guards it all:
    call it on any thread but the audio thread (prepare, construction, the
    message thread).

    Under AddressSanitizer the blocks come from the C++ heap instead, so that the
    sanitizer watches them. */
class ForkSafeHeap
{
public:
    static constexpr std::size_t largestSharedBlock = 2048;

    /** size bytes aligned to alignment (a power of two, at most a page); throws
        std::bad_alloc. */
    static void* allocate (std::size_t size, std::size_t alignment = alignof (std::max_align_t));

    /** Gives back a block with the size and alignment it was allocated with. */
    static void release (void* block, std::size_t size, std::size_t alignment = alignof (std::max_align_t)) noexcept;
};
} // namespace corvane
