/*
 * Records, per thread, the heap blocks handed out while an AllocationLog lives. The constructor
 * puts a fresh Recording in the thread-local pointer, and the allocator hooks then call
 * noteAllocated and noteFreed. Each allocation appends a block with its backtrace and indexes it
 * by address, and each free of a recorded block zeroes that block's address. stop detaches the
 * Recording and returns the blocks whose address is still set, in creation order.
 */
#include "AllocationLog.h"

#include <execinfo.h>

#include <unordered_map>

namespace lyrntest
{
namespace
{
struct Recording
{
    std::vector<AllocationLog::Block> blocks;
    std::unordered_map<std::uintptr_t, std::size_t> live; // address -> index in blocks
};

// The hooks run inside every allocation: while one records, the allocations
// its own bookkeeping makes (and the unwinder's first load) are not recorded.
thread_local Recording* recording = nullptr;
thread_local bool insideHook = false;

struct HookScope
{
    HookScope() noexcept  { insideHook = true; }
    ~HookScope() noexcept { insideHook = false; }
};
} // namespace

namespace allocationlogdetail
{
void noteAllocated (void* block, std::size_t size, void* caller) noexcept
{
    if (recording == nullptr || insideHook || block == nullptr)
        return;

    // Set before anything below allocates (the block vector, the map, backtrace's first load), so
    // the hook calls those allocations make return at once.
    const HookScope scope;

    // An allocation failing inside the bookkeeping leaves the block unrecorded, since an exception
    // leaving a noexcept function would terminate the process.
    try
    {
        AllocationLog::Block b;
        b.address = (std::uintptr_t) block;
        b.size = size;
        // The hooks' own frames come first: from the call that asked on.
        constexpr int hookFrames = 4;
        void* frames[AllocationLog::maxFrames + hookFrames];
        const auto depth = backtrace (frames, AllocationLog::maxFrames + hookFrames);
        int first = 0;

        // Skips frames up to the hook's return address. If that address is not in the trace, every
        // frame is kept from the start.
        while (first < depth && frames[first] != caller)
            ++first;

        if (first == depth)
            first = 0;

        for (int i = first; i < depth && b.depth < AllocationLog::maxFrames; ++i)
            b.frames[b.depth++] = (std::uintptr_t) frames[i];

        // The index is taken before push_back, so it is the new block's position. An address
        // handed out again overwrites its map entry with the newer block.
        recording->live[b.address] = recording->blocks.size();
        recording->blocks.push_back (b);
    }
    catch (...)
    {
    }
}

void noteFreed (void* block) noexcept
{
    if (recording == nullptr || insideHook || block == nullptr)
        return;

    const HookScope scope;
    const auto found = recording->live.find ((std::uintptr_t) block);

    if (found == recording->live.end())
        return;

    // Zeroing rather than erasing keeps the other indices in live valid; stop drops zeroed blocks.
    recording->blocks[found->second].address = 0;
    recording->live.erase (found);
}
} // namespace allocationlogdetail

AllocationLog::AllocationLog()
{
    recording = new Recording();
}

AllocationLog::~AllocationLog()
{
    stop();
}

std::vector<AllocationLog::Block> AllocationLog::stop()
{
    std::vector<Block> held;

    if (recording == nullptr)
        return held;

    auto* r = recording;
    // Cleared before the loop, so the hook calls made by held's push_back and by delete return at
    // once and never touch the Recording being freed.
    recording = nullptr;

    for (const auto& b : r->blocks)
        if (b.address != 0)
            held.push_back (b);

    delete r;
    return held;
}
} // namespace lyrntest
