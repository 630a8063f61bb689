#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lyrntest
{
/** Records, on the calling thread, every block the C++ heap hands out while it
    lives (operator new, malloc and the rest, through RealtimeCheck's hooks),
    with the return addresses of the calls that asked for it; a block this
    thread frees again is dropped. What is left when it stops is what the code
    run meanwhile keeps on the heap. Linux; one at a time per thread.

        lyrntest::AllocationLog log;
        auto processor = std::make_unique<Lyrn2AudioProcessor>();
        processor->prepareToPlay (48000.0, 128);
        for (const auto& block : log.stop()) ...
*/
class AllocationLog
{
public:
    static constexpr int maxFrames = 24;

    struct Block
    {
        std::uintptr_t address = 0;
        std::size_t size = 0;
        int depth = 0;                    // frames recorded
        std::uintptr_t frames[maxFrames]; // return addresses, the call that asked first
    };

    AllocationLog();
    ~AllocationLog();

    AllocationLog (const AllocationLog&) = delete;
    AllocationLog& operator= (const AllocationLog&) = delete;

    /** Stops recording; the blocks still held, in the order they were made. */
    std::vector<Block> stop();
};

namespace allocationlogdetail
{
/** Called by the allocator's hooks on every thread; cheap while no log records
    there. caller: the hook's return address, where the recorded frames start. */
void noteAllocated (void* block, std::size_t size, void* caller) noexcept;
void noteFreed (void* block) noexcept;
} // namespace allocationlogdetail
} // namespace lyrntest
