#pragma once

#include <atomic>
#include <cstdint>

namespace corvane
{
/** A bounded lock-free queue of bound-parameter slots: any number of threads
    push, one thread (the audio thread) drains.

    Each cell carries a sequence number, so a producer claims a cell with one
    compare-and-swap and publishes it with one store; the consumer never waits
    and stops at the first cell not yet published. A push onto a full queue is
    refused and remembered, so that the owner can resynchronise every parameter
    instead of losing the newest change.

    Small on purpose: every DSP unit (voices included) holds two of these.
*/
class ParameterChangeQueue
{
public:
    static constexpr std::uint32_t capacity = 256;

    ParameterChangeQueue() noexcept;

    ParameterChangeQueue (const ParameterChangeQueue&) = delete;
    ParameterChangeQueue& operator= (const ParameterChangeQueue&) = delete;

    /** Any thread. Returns false (and marks the overflow) when the queue is full. */
    bool push (std::uint32_t slot) noexcept;

    /** Consumer only: calls fn (slot) for every entry published before the call,
        in push order. Each cell is released before fn runs, so fn may push again;
        those entries wait for the next drain. */
    template <typename Fn>
    void drain (Fn&& fn) noexcept
    {
        const auto end = writePosition.load (std::memory_order_acquire);

        while (readPosition != end)
        {
            auto& cell = cells[readPosition & mask];

            if (static_cast<std::int32_t> (cell.sequence.load (std::memory_order_acquire) - (readPosition + 1)) != 0)
                break; // claimed but not yet published: it comes next time

            const auto slot = cell.slot;
            cell.sequence.store (readPosition + capacity, std::memory_order_release);
            ++readPosition;
            fn (slot);
        }
    }

    /** Consumer only: nothing to drain and no refused push. */
    bool isEmpty() const noexcept
    {
        return writePosition.load (std::memory_order_acquire) == readPosition
            && ! overflowed.load (std::memory_order_relaxed);
    }

    /** Consumer only: true once after one or more refused pushes. */
    bool takeOverflow() noexcept
    {
        // a plain load first: the exchange is a locked instruction, and overflows are rare
        return overflowed.load (std::memory_order_relaxed) && overflowed.exchange (false, std::memory_order_acq_rel);
    }

private:
    static constexpr std::uint32_t mask = capacity - 1;
    static_assert ((capacity & mask) == 0, "capacity must be a power of two");

    struct Cell
    {
        std::atomic<std::uint32_t> sequence;
        std::uint32_t slot;
    };

    Cell cells[capacity];
    std::atomic<std::uint32_t> writePosition { 0 };
    std::uint32_t readPosition = 0;
    std::atomic<bool> overflowed { false };
};
} // namespace corvane
