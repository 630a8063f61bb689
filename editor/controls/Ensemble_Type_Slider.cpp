/*
 * Makes the ensemble switch a lever whose clickable half depends on its state: hitTest rejects a
 * point in the half the lever already points to.
 */
#include "editor/controls/Ensemble_Type_Slider.h"

namespace Lyrn2_GUI_Helpers
{
Ensemble_Type_Slider::Ensemble_Type_Slider (juce::Component& panel, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
    : Lyrn2_Button ("buttons/ensemble-type.png", false)
{
    attachToParameter (panel, tree, parameterID);
}

Ensemble_Type_Slider::~Ensemble_Type_Slider() = default;

bool Ensemble_Type_Slider::hitTest (int x, int y)
{
    // A 30-high lever splits at 15: the upper half is rows 0 to 14, the lower rows 15 to 29.
    const auto e = juce::jmin (getHeight(), juce::roundToInt (getHeight() * 0.5));
    const juce::Rectangle<int> upper (0, 0, getWidth(), e), lower (0, e, getWidth(), getHeight() - e);

    if (getToggleState() ? lower.contains (x, y) : upper.contains (x, y))
        return false;

    return true;
}
} // namespace Lyrn2_GUI_Helpers
