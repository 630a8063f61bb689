#pragma once

#include <cstddef>

namespace corvane
{
/** Pages for what the audio thread writes while it renders.

    A fork anywhere in the host's process write-protects every page the process has:
    the first write to each page afterwards takes a copy-on-write fault, and a fault
    taken while the fork is still copying the page tables waits for it. These pages
    are left out of forks and are backed when handed out, so the audio thread writes
    them without a fault whatever the host forks. A child does not get them: a child
    of a multithreaded host may only call async-signal-safe functions before it
    execs, so it never runs the plug-in (one that does crashes on the first
    touch). Where there is no fork (Windows), plain committed pages.

    Any thread but the audio thread: the calls map and unmap memory
    (SystemMemory). */
namespace ForkSafeMemory
{
/** Blocks are whole pages of this size, aligned to it. */
std::size_t pageSize() noexcept;

/** Zeroed pages; numBytes is a positive multiple of pageSize(), aligned to
    `alignment` when that is larger than a page (a power of two; Linux only,
    as mapPages). Throws std::bad_alloc when the system has none. */
void* allocate (std::size_t numBytes, std::size_t alignment = 0);

/** Gives back a block that allocate returned for the same numBytes. */
void release (void* pages, std::size_t numBytes) noexcept;
} // namespace ForkSafeMemory
} // namespace corvane
