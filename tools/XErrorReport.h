#pragma once

namespace lyrnhost
{
/** Xlib's default error handler ends the process. JUCE replaces it only in
    stand-alone applications and leaves it to the host otherwise; the host tool
    and the GUI tests are such hosts. Afterwards an X error (a BadWindow from
    asking about a window that another client on the display has just
    destroyed, say) is printed and the process carries on. */
void reportXErrorsInsteadOfExiting();
} // namespace lyrnhost
