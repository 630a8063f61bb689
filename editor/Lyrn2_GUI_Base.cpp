/*
 * Holds the references shared by every GUI piece and converts layout boxes from the instrument
 * GUI's coordinates into each component's own.
 */
#include "editor/Lyrn2_GUI_Base.h"

#include "core/Lyrn2AudioProcessor.h"

// A reference dynamic_cast throws std::bad_cast when the parameter tree's processor is not a
// Lyrn2AudioProcessor, so construction fails there. getProcessor relies on the same type when it
// uses static_cast.
Lyrn2_GUI_Base::Lyrn2_GUI_Base (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : parameterTree (parameters),
      editor (editorToUse),
      parentGUI (parent),
      perInstanceSettings (perInstance),
      userSettings (dynamic_cast<Lyrn2AudioProcessor&> (parameters.processor).getUserSettings())
{
}

Lyrn2_GUI_Base::~Lyrn2_GUI_Base() = default;

void Lyrn2_GUI_Base::setScaleTransform (juce::AffineTransform) {}

Lyrn2AudioProcessor& Lyrn2_GUI_Base::getProcessor() noexcept
{
    return static_cast<Lyrn2AudioProcessor&> (parameterTree.processor);
}

juce::Rectangle<int> Lyrn2_GUI_Base::getBoxInGUI (juce::Rectangle<int> boxInGUI) const
{
    // The instrument GUI itself, or a piece without a parent, gets the box unchanged.
    if (parentGUI == nullptr || parentGUI == this)
        return boxInGUI;

    return getLocalArea (parentGUI, boxInGUI);
}

juce::Rectangle<int> Lyrn2_GUI_Base::centredBox (int cx, int cy, int w, int h) const
{
    // Example: cx = 100 and w = 40 give x = 100 - 39 / 2 = 81, so the box covers columns 81 to
    // 120.
    return getBoxInGUI (cx - (w - 1) / 2, cy - (h - 1) / 2, w, h);
}
