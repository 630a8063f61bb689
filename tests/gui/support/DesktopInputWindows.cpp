#include "tests/gui/support/DesktopInput.h"

namespace lyrntest
{
// Windows delivers its messages from its own queue: nothing waits unread.
void DesktopInput::deliverQueuedEvents() {}

bool DesktopInput::focus (juce::Component& window, int timeoutMs)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return false;

    window.toFront (true);
    return pumpUntil ([&] { return peer->isFocused() && juce::Process::isForegroundProcess(); }, timeoutMs);
}
} // namespace lyrntest
