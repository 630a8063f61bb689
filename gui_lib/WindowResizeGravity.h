#pragma once

namespace corvane::gui
{
/** Asks the X server to keep a window's pixels where they are when its size
    changes (north-west bit gravity). X's default throws them away and sends
    an expose for the whole window after every resize, so a window that has
    already painted at its new size would paint all of it a second time;
    with this gravity only area that was not there before is exposed.

    Uses the X library JUCE has loaded, through a connection of its own kept
    for the process's life; without X (or on another platform) it does nothing.
    Message thread. */
class WindowResizeGravity
{
public:
    /** Sets the gravity on a peer's window (ComponentPeer::getNativeHandle());
        true when it is set. */
    static bool keepContentsOnResize (void* nativeWindow);
};
} // namespace corvane::gui
