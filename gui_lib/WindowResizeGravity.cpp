#include "gui_lib/WindowResizeGravity.h"

#include <cstdint>

#if defined(__linux__) || defined(__FreeBSD__)
 #define LYRN_HAS_X11 1
 #include <X11/Xlib.h>
 #include <dlfcn.h>
#endif

namespace corvane::gui
{
#ifdef LYRN_HAS_X11
namespace
{
// The few calls needed, from the X library already in the process: the plug-in
// never loads X itself, and a host without it keeps the default behaviour.
struct XCalls
{
    XCalls()
    {
        library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);

        if (library == nullptr)
            return;

        openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
        changeAttributes = reinterpret_cast<decltype (changeAttributes)> (dlsym (library, "XChangeWindowAttributes"));
        flush = reinterpret_cast<decltype (flush)> (dlsym (library, "XFlush"));

        if (openDisplay != nullptr && changeAttributes != nullptr && flush != nullptr)
            display = openDisplay (nullptr);

        closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (library, "XCloseDisplay"));
    }

    ~XCalls()
    {
        if (display != nullptr && closeDisplay != nullptr)
            closeDisplay (display);

        if (library != nullptr)
            dlclose (library);
    }

    void* library = nullptr;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*changeAttributes) (Display*, Window, unsigned long, XSetWindowAttributes*) = nullptr;
    int (*flush) (Display*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    Display* display = nullptr;
};
} // namespace

bool WindowResizeGravity::keepContentsOnResize (void* nativeWindow)
{
    const auto window = (Window) reinterpret_cast<std::uintptr_t> (nativeWindow);

    if (window == 0)
        return false;

    // One connection for every window of the process: window attributes belong to
    // the server, so any client may set them, and they stay when it goes.
    static XCalls x;

    if (x.display == nullptr)
        return false;

    XSetWindowAttributes attributes {};
    attributes.bit_gravity = NorthWestGravity;
    x.changeAttributes (x.display, window, CWBitGravity, &attributes);
    x.flush (x.display);
    return true;
}
#else
bool WindowResizeGravity::keepContentsOnResize (void*)
{
    return false;
}
#endif
} // namespace corvane::gui
