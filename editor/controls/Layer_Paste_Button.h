#pragma once

#include "gui_lib/ImageButton.h"

namespace Lyrn2_GUI_Helpers
{
/** The button that pastes copied layer settings; the main section wires its click. Shows its pressed frame while held. */
class Layer_Paste_Button : public corvane::gui::ImageButton
{
public:
    Layer_Paste_Button();
    ~Layer_Paste_Button() override;

private:
    JUCE_DECLARE_NON_COPYABLE (Layer_Paste_Button)
};
} // namespace Lyrn2_GUI_Helpers
