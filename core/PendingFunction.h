#pragma once

#include <atomic>
#include <functional>

/** A one-shot job handed from one thread to another: the producer arms it, the
    consumer runs it once per arming.

    The flag is cleared before the function runs, so an arming that happens
    while the function runs is kept and runs the next time.
*/
class PendingFunction
{
public:
    PendingFunction (bool initiallyArmed, std::function<void()> fn)
        : armed (initiallyArmed), function (std::move (fn)) {}

    ~PendingFunction() = default;

    /** Producer side. */
    void arm() noexcept { armed.store (true, std::memory_order_release); }

    bool isArmed() const noexcept { return armed.load (std::memory_order_acquire); }

    /** Consumer side: runs the function when armed; true when it ran. */
    bool runIfArmed()
    {
        if (! armed.load (std::memory_order_relaxed) || ! armed.exchange (false, std::memory_order_acq_rel))
            return false;

        if (function)
            function();

        return true;
    }

    std::atomic<bool> armed;
    std::function<void()> function;

    PendingFunction (const PendingFunction&) = delete;
    PendingFunction& operator= (const PendingFunction&) = delete;
};
