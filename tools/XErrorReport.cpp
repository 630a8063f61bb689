#include "tools/XErrorReport.h"

#include <cstdio>

// Xlib's macros clash with JUCE's names: this file includes no JUCE and builds
// outside unity batches.
#include <X11/Xlib.h>

namespace lyrnhost
{
namespace
{
int printXError (Display* display, XErrorEvent* event)
{
    char text[128] = {};
    XGetErrorText (display, event->error_code, text, (int) sizeof (text));
    std::fprintf (stderr, "X error (ignored): %s, request %d, resource 0x%lx\n",
                  text, (int) event->request_code, (unsigned long) event->resourceid);
    return 0;
}
} // namespace

void reportXErrorsInsteadOfExiting()
{
    XSetErrorHandler (printXError);
}
} // namespace lyrnhost
