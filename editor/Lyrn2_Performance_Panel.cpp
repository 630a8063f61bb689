/*
 * Builds the performance panel's controls: a bend range screen and four small layer knobs. Each
 * knob gets the parameter tree, the per-instance settings and the layer parameter index it edits.
 * resized puts every control in its named layout box, mapped into the GUI's coordinates.
 */
#include "editor/Lyrn2_Performance_Panel.h"

#include "core/LayerParameterIDs.h"

Lyrn2_Performance_Panel::Lyrn2_Performance_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                                  juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      bendRange (*this, parameters, perInstance),
      velocityToVolume (*this, parameters, perInstance, LayerParam::VelocityToVolume),
      velocityToVCF (*this, parameters, perInstance, LayerParam::VelocityToVCF),
      aftertouchToBrake (*this, parameters, perInstance, LayerParam::AftertouchToBrake),
      aftertouchToVCF (*this, parameters, perInstance, LayerParam::AftertouchToVCF)
{
}

Lyrn2_Performance_Panel::~Lyrn2_Performance_Panel() = default;

// Each box name is looked up in LayoutBoxes and passed through getBoxInGUI, so moving a control
// means changing its layout entry, not this code.
void Lyrn2_Performance_Panel::resized()
{
    bendRange.setBounds (getBoxInGUI (LayoutBoxes::get ("Performance.BendRange")));
    velocityToVolume.setBounds (getBoxInGUI (LayoutBoxes::get ("Performance.VelocityToVolume")));
    velocityToVCF.setBounds (getBoxInGUI (LayoutBoxes::get ("Performance.VelocityToVCF")));
    aftertouchToBrake.setBounds (getBoxInGUI (LayoutBoxes::get ("Performance.AftertouchToBrake")));
    aftertouchToVCF.setBounds (getBoxInGUI (LayoutBoxes::get ("Performance.AftertouchToVCF")));
}
