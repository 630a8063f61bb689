#pragma once

#include "gui_lib/ImageButton.h"

namespace Lyrn2_GUI_Helpers
{
/** The button that copies a layer's settings; the main section wires its click. Shows its pressed frame while held. */
class Layer_Copy_Button : public corvane::gui::ImageButton
{
public:
    Layer_Copy_Button();
    ~Layer_Copy_Button() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Layer_Copy_Button)
};
} // namespace Lyrn2_GUI_Helpers
