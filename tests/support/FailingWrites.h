#pragma once

#include <csignal>
#include <sys/resource.h>

namespace lyrntest
{
/** Every file write of this process fails while it lives (also for root, to
    whom a read-only folder is no obstacle). */
struct FailingWrites
{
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
};
} // namespace lyrntest
