#pragma once

namespace lyrntest
{
/** How long a test waits for what must come: a message, a timer, a thread's
    signal, a window. It allows for a 2-core machine whose cores are all busy,
    and for wine. It only bounds a wait that failed: a passing test never
    waits it out, so no test needs a shorter one. */
constexpr int deadlineMs = 10000;
} // namespace lyrntest
