#include "core/PolledUpdate.h"

namespace corvane
{
PolledUpdate::PolledUpdate (std::function<void()> callbackToRun)
    : callback (std::move (callbackToRun))
{
    poller->add (this);
}

PolledUpdate::~PolledUpdate()
{
    // Waits for a sweep running on the message thread: none calls this afterwards.
    poller->remove (this);
}

void PolledUpdate::handleIfPending()
{
    if (pending->exchange (false, std::memory_order_acq_rel) && callback)
        callback();
}
} // namespace corvane
