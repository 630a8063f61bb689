/*
 * Asks the X server directly, opening a display connection on each call and closing it before
 * returning. read takes the pixel only when the window is mapped and viewable and the point lies
 * inside it, then fetches a 1×1 image and scales each channel to 8 bits by its visual mask.
 * keepsContentsOnResize compares the window's bit gravity.
 */
#include "tests/gui/support/WindowPixels.h"

// Xlib's macros (None, Bool, Status...) clash with JUCE's names: this file
// builds outside the unity batches and includes Xlib last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lyrntest
{
namespace
{
/** The 8-bit channel under a visual's mask. */
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    // A zero mask returns 0 here; the shift loop below would never end on it.
    if (mask == 0)
        return 0;

    int shift = 0;
    // The shift lands on the mask's lowest set bit. For example, mask 0xF800 gives shift 11 and
    // maximum 31, so a field of 31 scales to 255 and 16 to 131.
    while (((mask >> shift) & 1) == 0)
        ++shift;

    const auto maximum = mask >> shift;
    return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
}
} // namespace

std::optional<juce::Colour> WindowPixels::read (juce::Component& component, juce::Point<int> position)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return {};

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return {};

    std::optional<juce::Colour> result;
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    XWindowAttributes attributes {};

    // XGetImage fails on a window that is not viewable or a rectangle outside it, so both are
    // checked first.
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable
        && position.x >= 0 && position.y >= 0 && position.x < attributes.width && position.y < attributes.height)
    {
        if (auto* image = XGetImage (display, window, position.x, position.y, 1, 1, AllPlanes, ZPixmap))
        {
            const auto pixel = XGetPixel (image, 0, 0);
            result = juce::Colour (channel (pixel, image->red_mask), channel (pixel, image->green_mask),
                                   channel (pixel, image->blue_mask));
            XDestroyImage (image);
        }
    }

    XCloseDisplay (display);
    return result;
}

bool WindowPixels::keepsContentsOnResize (juce::Component& component)
{
    auto* peer = component.getPeer();
    // Without a peer, no connection is opened and the answer is false.
    auto* display = peer != nullptr ? XOpenDisplay (nullptr) : nullptr;

    if (display == nullptr)
        return false;

    XWindowAttributes attributes {};
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    const bool keeps = XGetWindowAttributes (display, window, &attributes) != 0 && attributes.bit_gravity == NorthWestGravity;
    XCloseDisplay (display);
    return keeps;
}
} // namespace lyrntest
