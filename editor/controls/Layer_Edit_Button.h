#pragma once

#include "gui_lib/ImageButton.h"

namespace Lyrn2_GUI_Helpers
{
/** A button of the bank edit panel choosing what the layer controls edit:
    layer A (edit mode 0), layer B (1) or both linked (2). The panel wires it. */
class Layer_Edit_Button : public corvane::gui::ImageButton
{
public:
    explicit Layer_Edit_Button (int editMode);
    ~Layer_Edit_Button() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Layer_Edit_Button)
};
} // namespace Lyrn2_GUI_Helpers
