#pragma once

namespace corvane
{
/** Marks the thread that is running an audio callback.

    Parameter changes made on a marked thread take effect at once; changes made
    on any other thread (the message thread, a host's state or automation thread)
    are queued for the next processing call. The mark is thread-local, so several
    instances on several audio threads never see each other's mark.

    One source per platform: a thread_local on Linux; on Windows, where MinGW's
    thread_local allocates on each thread's first use, a fixed table of the
    marked threads' ids.
*/
class AudioThread
{
public:
    /** True while the calling thread is inside a marked scope. */
    static bool isCurrent() noexcept;

    /** Marks the calling thread for its lifetime; scopes may nest. */
    class ScopedMark
    {
    public:
        ScopedMark() noexcept;
        ~ScopedMark() noexcept;

        ScopedMark (const ScopedMark&) = delete;
        ScopedMark& operator= (const ScopedMark&) = delete;

    private:
        bool previous;
    };
};
} // namespace corvane
