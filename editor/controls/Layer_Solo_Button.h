#pragma once

#include "gui_lib/ImageButton.h"

namespace Lyrn2_GUI_Helpers
{
/** A button of the bank edit panel soloing layer A (0) or B (1). The panel wires it. */
class Layer_Solo_Button : public corvane::gui::ImageButton
{
public:
    explicit Layer_Solo_Button (int layer);
    ~Layer_Solo_Button() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Layer_Solo_Button)
};
} // namespace Lyrn2_GUI_Helpers
