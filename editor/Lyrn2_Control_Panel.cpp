/*
 * Builds the master panel: a horizontal balance slider and two knobs bound to MasterBalance,
 * MasterGain and MasterTune. Each is placed at its named layout box in resized.
 */
#include "editor/Lyrn2_Control_Panel.h"

Lyrn2_Control_Panel::Lyrn2_Control_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                          juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      balance (*this, parameters, "MasterBalance"),
      gain (*this, parameters, "MasterGain"),
      tune (*this, parameters, "MasterTune")
{
    // Only the balance slider gets its own drag distance: 196 pixels for its full range.
    balance.setMouseDragSensitivity (196);
}

Lyrn2_Control_Panel::~Lyrn2_Control_Panel() = default;

void Lyrn2_Control_Panel::resized()
{
    gain.setBounds (getBoxInGUI (LayoutBoxes::get ("Control.MasterGain")));
    balance.setBounds (getBoxInGUI (LayoutBoxes::get ("Control.MasterBalance")));
    tune.setBounds (getBoxInGUI (LayoutBoxes::get ("Control.MasterTune")));
}
