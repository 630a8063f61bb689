#pragma once

#include "gui_lib/Display.h"

namespace corvane::gui
{
/** A display that shows a popup menu of its own: the base of read-outs that
    offer their values in a menu. It adds no behaviour to the display. */
class PopupDisplay : public Display
{
public:
    using Display::Display;
};
} // namespace corvane::gui
