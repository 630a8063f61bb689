#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
#endif

namespace lyrntest
{
/** Every file write of this process fails while it lives (also for root, to
    whom a read-only folder is no obstacle). Built on the file-size limit,
    which Windows does not have: there `available()` is false and the
    instance does nothing. */
struct FailingWrites
{
   #if JUCE_WINDOWS
    static constexpr bool available() { return false; }
   #else
    static constexpr bool available() { return true; }

    FailingWrites()
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto none = saved;
        none.rlim_cur = 0;
        setrlimit (RLIMIT_FSIZE, &none);
    }

    ~FailingWrites()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    FailingWrites (const FailingWrites&) = delete;
    FailingWrites& operator= (const FailingWrites&) = delete;

    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
   #endif
};
} // namespace lyrntest
