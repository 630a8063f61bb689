#pragma once

#include <cstddef>

namespace corvane
{
/** Blocks of any size in ForkSafeMemory pages, for the objects and buffers that the
    audio thread writes while it renders (voices, units, parameters, delay lines).

    On Linux they come from ForkSafeSlabs: slabs of 1 MiB shared by every
    instance, each given back to the system when its last block comes back, so
    instances that come and go (and a module unloaded with none left) leave
    nothing mapped. Under AddressSanitizer too: the slabs poison what they do
    not lend and a red zone after every block. A block given back at another
    size than it was taken at stops the process where the slabs can tell
    (ForkSafeSlabs). Where there is no fork (Windows), the blocks come from the C++
    heap. One source per platform. Call it on any thread but the audio thread
    (prepare, construction, the message thread).

    A child that forks without exec has neither the slabs nor a usable heap:
    the lists point into pages it lacks (and the lock may be held by a thread
    it lacks), so allocating there crashes or waits for good. */
class ForkSafeHeap
{
public:
    /** size bytes aligned to alignment (a power of two, at most a page); throws
        std::bad_alloc. */
    static void* allocate (std::size_t size, std::size_t alignment = alignof (std::max_align_t));

    /** Gives back a block with the size and alignment it was allocated with. */
    static void release (void* block, std::size_t size, std::size_t alignment = alignof (std::max_align_t)) noexcept;

    /** The bytes the heap holds from the system now (0 where the C++ heap serves). */
    static std::size_t getMappedBytes() noexcept;
};
} // namespace corvane
