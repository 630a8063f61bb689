#include "editor/controls/LFO_Destination_Screen.h"

#include "core/LayerParameterIDs.h"
#include "editor/controls/ClickStepping.h"

#include <cmath>

namespace Lyrn2_GUI_Helpers
{
LFO_Destination_Screen::LFO_Destination_Screen (juce::Component& panel, juce::AudioProcessorValueTreeState& tree,
                                                juce::ValueTree perInstanceSettings)
    : Lyrn2_Layer_Slider ("lfo-destination.png", 4, false)
{
    setSliderStyle (juce::Slider::LinearVertical);
    attachToLayerParameter (panel, tree, std::move (perInstanceSettings), LayerParam::LFOTarget);

    if (attachment == nullptr)
        return;

    // Item ids count from 1 at the range's start.
    auto& parameter = attachment->getModel().getParameter (0);
    const auto& range = parameter.getNormalisableRange();
    menuStart = std::ceil (range.start);

    for (double v = menuStart; v <= range.end; v += 1.0)
        menu.addItem ((int) (v - menuStart) + 1, parameter.getText (range.convertTo0to1 ((float) v), 20));
}

LFO_Destination_Screen::~LFO_Destination_Screen() = default;

void LFO_Destination_Screen::endGestures()
{
    if (attachment != nullptr)
        attachment->sliderDragEnded (this);
}

void LFO_Destination_Screen::mouseDown (const juce::MouseEvent& event)
{
    // A second press while one is still open (its release lost) ends the first.
    if (pressed && ! pressIsForMenu)
        endGestures();

    pressed = true;
    pressIsForMenu = ClickStepping::isMenuPress (event);

    if (attachment != nullptr)
        attachment->sliderDragStarted (this);

    if (pressIsForMenu)
        showMenu();
}

void LFO_Destination_Screen::mouseDrag (const juce::MouseEvent&) {}

void LFO_Destination_Screen::mouseUp (const juce::MouseEvent& event)
{
    if (! pressed || pressIsForMenu)
        return;

    pressed = false;
    // Written now, inside the gestures the press began.
    ClickStepping::step (*this, event, juce::sendNotificationSync);
    endGestures();
}

void LFO_Destination_Screen::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Both clicks have stepped and ended their gestures; the return to the
    // default is a gesture of its own. Two quick menu presses are no
    // double-click: each opened the menu.
    if (! ClickStepping::isMenuPress (event))
        juce::Slider::mouseDoubleClick (event);
}

void LFO_Destination_Screen::showMenu()
{
    ClickStepping::showMenu (menu, *this, popupItemHeight, [this] (int result) { handleMenuResult (result); });
}

void LFO_Destination_Screen::handleMenuResult (int result)
{
    pressed = false;
    pressIsForMenu = false;

    if (result > 0)
        setValue (menuStart + result - 1, juce::sendNotificationSync);

    endGestures();
    repaint();
}
} // namespace Lyrn2_GUI_Helpers
