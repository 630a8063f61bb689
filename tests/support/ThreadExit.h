#pragma once

#include <functional>
#include <utility>

#if defined(_WIN32)
 #include <windows.h>
#endif

namespace lyrntest
{
/** Runs `call` on the calling thread as that thread exits, after everything
    the thread ran: one call per thread, a later one replaces it.

    On Linux a thread_local's destructor. On Windows a fiber-local slot's
    callback: MinGW's thread_local may free its storage before it runs the
    destructor of what it holds, which corrupts the heap at the thread's exit.
*/
inline void atThreadExit (std::function<void()> call)
{
#if defined(_WIN32)
    using Call = std::function<void()>;
    static const DWORD slot = FlsAlloc ([] (void* held)
    {
        if (auto* pending = static_cast<Call*> (held))
        {
            (*pending)();
            delete pending;
        }
    });

    delete static_cast<Call*> (FlsGetValue (slot));
    FlsSetValue (slot, new Call (std::move (call)));
#else
    struct AtExit
    {
        std::function<void()> call;
        ~AtExit()
        {
            if (call != nullptr)
                call();
        }
    };

    thread_local AtExit atExit;
    atExit.call = std::move (call);
#endif
}
} // namespace lyrntest
