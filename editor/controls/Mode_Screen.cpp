#include "editor/controls/Mode_Screen.h"

#include "core/GuiAssetSource.h"
#include "editor/controls/ClickStepping.h"

namespace Lyrn2_GUI_Helpers
{
Mode_Screen::Mode_Screen (const juce::String& imageName, int frames,
                          juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Slider (GuiAssetSource::getInstance().getImage (imageName), frames, false)
{
    setSliderStyle (juce::Slider::LinearVertical);
    setSliderSnapsToMousePosition (false);
    attachToParameter (panel, tree, parameterID);
}

Mode_Screen::~Mode_Screen() = default;

void Mode_Screen::mouseDown (const juce::MouseEvent& event)
{
    valueAtPress = getValue();
    Lyrn2_Slider::mouseDown (event);
}

void Mode_Screen::mouseUp (const juce::MouseEvent& event)
{
    // A drag that changed the value has put it where the user wanted it: a
    // step on top would move it on.
    if (getValue() == valueAtPress)
        ClickStepping::step (*this, event);

    Lyrn2_Slider::mouseUp (event);
}
} // namespace Lyrn2_GUI_Helpers
