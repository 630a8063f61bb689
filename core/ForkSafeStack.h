#pragma once

#include <cstddef>
#include <type_traits>

namespace corvane
{
/** A stack of its own for the audio thread's rendering, in fork-safe memory; one
    implementation per platform.

    After a fork in the host's process every page of the host thread's stack is
    write-protected too: each page that the render's frames reach below the host's
    would take a copy-on-write fault. On this stack they take none. Where there is
    no fork, where the switch is not written (it is for x86-64), and under the
    sanitizers, which keep books on every stack, the caller's own stack serves.

    Construct and destroy it on any thread but the audio thread. */
class ForkSafeStack
{
public:
    /** The deepest render uses well under a quarter of this. */
    static constexpr std::size_t defaultBytes = 256 * 1024;

    explicit ForkSafeStack (std::size_t bytes = defaultBytes);
    ~ForkSafeStack();

    ForkSafeStack (const ForkSafeStack&) = delete;
    ForkSafeStack& operator= (const ForkSafeStack&) = delete;

    /** Calls fn() on this stack, then returns on the caller's. One thread at a time,
        never from inside fn. */
    template <typename Fn>
    void run (Fn&& fn)
    {
        runOnStack ([] (void* f) { (*static_cast<std::remove_reference_t<Fn>*> (f))(); }, &fn);
    }

    /** How many bytes the deepest call so far has used (not while one runs); 0 where
        the caller's stack serves. */
    std::size_t getDeepestUse() const noexcept;

    /** The usable size; 0 where the caller's stack serves. */
    std::size_t getSize() const noexcept;

private:
    void runOnStack (void (*function) (void*), void* argument);

    void* pages = nullptr;
    std::size_t numBytes = 0;
};
} // namespace corvane
