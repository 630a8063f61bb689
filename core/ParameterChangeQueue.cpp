/*
 * Pushes slots onto a bounded multi-producer queue whose cells carry sequence numbers; the
 * header's drain releases each cell by raising its sequence one lap ahead.
 */
#include "core/ParameterChangeQueue.h"

namespace corvane
{
ParameterChangeQueue::ParameterChangeQueue() noexcept
{
    for (std::uint32_t i = 0; i < capacity; ++i)
    {
        // Cell i starts free for write position i.
        cells[i].sequence.store (i, std::memory_order_relaxed);
        cells[i].slot = 0;
    }
}

bool ParameterChangeQueue::push (std::uint32_t slot) noexcept
{
    auto position = writePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[position & mask];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);
        // Zero means the cell is free for this position; negative means it still holds an
        // undrained entry from one lap back, so the queue is full; positive means another producer
        // took it. The signed cast keeps this right when the counters wrap.
        const auto difference = static_cast<std::int32_t> (sequence - position);

        if (difference == 0)
        {
            // A failed or spurious compare-exchange reloads position, and the loop retries.
            if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                cell.slot = slot;
                cell.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            overflowed.store (true, std::memory_order_release);
            return false;
        }
        else
        {
            position = writePosition.load (std::memory_order_relaxed);
        }
    }
}
} // namespace corvane
