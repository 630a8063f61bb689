/*
 * Builds a layer's equaliser panel. Each small knob is bound to its layer parameter in the
 * initialiser list. resized then places the five knobs in boxes looked up by name in the layout
 * table and mapped into the GUI.
 */
#include "editor/Lyrn2_ThreeBandEQ_Panel.h"

#include "core/LayerParameterIDs.h"

Lyrn2_ThreeBandEQ_Panel::Lyrn2_ThreeBandEQ_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                                  juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      lowGain (*this, parameters, perInstance, LayerParam::EQLowGain),
      midGain (*this, parameters, perInstance, LayerParam::EQMidGain),
      highGain (*this, parameters, perInstance, LayerParam::EQHighGain),
      lowCrossover (*this, parameters, perInstance, LayerParam::EQLowCrossover),
      highCrossover (*this, parameters, perInstance, LayerParam::EQHighCrossover)
{
}

Lyrn2_ThreeBandEQ_Panel::~Lyrn2_ThreeBandEQ_Panel() = default;

void Lyrn2_ThreeBandEQ_Panel::resized()
{
    // Each knob's bounds come only from its own named box, so the order of these calls has no
    // effect.
    lowGain.setBounds (getBoxInGUI (LayoutBoxes::get ("EQ.LowGain")));
    lowCrossover.setBounds (getBoxInGUI (LayoutBoxes::get ("EQ.LowCrossover")));
    midGain.setBounds (getBoxInGUI (LayoutBoxes::get ("EQ.MidGain")));
    highCrossover.setBounds (getBoxInGUI (LayoutBoxes::get ("EQ.HighCrossover")));
    highGain.setBounds (getBoxInGUI (LayoutBoxes::get ("EQ.HighGain")));
}
