#pragma once

#include <atomic>

namespace corvane
{
/** Mixin of the three host-parameter classes: the flag that an effect lock sets.

    While blocked, setValue changes nothing; listeners are still notified with
    the attempted value, so every listener tests the flag before acting.
    Written on the message thread, read on whichever thread changes the value.
*/
class ProcessorParameterBase
{
public:
    bool isBlocked() const noexcept              { return blocked.load (std::memory_order_relaxed); }
    void setBlocked (bool shouldBeBlocked) noexcept { blocked.store (shouldBeBlocked, std::memory_order_relaxed); }

protected:
    ProcessorParameterBase() = default;
    ~ProcessorParameterBase() = default;

private:
    std::atomic<bool> blocked { false };
};

} // namespace corvane
