// JUCE's X declarations (the display, its symbols) are only in its header
// when asked for before its first inclusion.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tests/gui/support/DesktopInput.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace lyrntest
{
void DesktopInput::deliverQueuedEvents()
{
    if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
}

bool DesktopInput::focus (juce::Component& window, int timeoutMs)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();

    // Asked through the window manager (_NET_ACTIVE_WINDOW, as toFront does),
    // the focus came when the manager got round to it: under load after the
    // wait, or taken back by its fallback from the previous test's window.
    // Set on the server, it is there at once; the FocusIn that tells JUCE
    // follows, late under load but surely, once it is read.
    return pumpUntil ([&]
    {
        deliverQueuedEvents();

        if (peer->isFocused())
            return juce::Process::isForegroundProcess();

        XWindowAttributes attributes {};
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;

            // Only a viewable window can take it: the manager maps it in its own time.
            if (x->xGetWindowAttributes (display, handle, &attributes) != 0 && attributes.map_state == IsViewable)
            {
                x->xSetInputFocus (display, handle, RevertToParent, CurrentTime);
                x->xSync (display, False);
            }
        }

        return false;
    }, timeoutMs);
}
} // namespace lyrntest
