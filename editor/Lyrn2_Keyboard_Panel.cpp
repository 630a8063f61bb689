#include "editor/Lyrn2_Keyboard_Panel.h"

Lyrn2_Keyboard_Panel::Lyrn2_Keyboard_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                            juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent)
{
    setInterceptsMouseClicks (false, true);
}

Lyrn2_Keyboard_Panel::~Lyrn2_Keyboard_Panel() = default;

void Lyrn2_Keyboard_Panel::resized()
{
    // Not a picture position: the box is this panel's own and reaches past it.
    static constexpr auto& box = LayoutBoxes::get ("Keyboard.RangeComponent");

    for (auto* child : getChildren())
        child->setBounds (box.x, box.y, box.w, box.h);
}
