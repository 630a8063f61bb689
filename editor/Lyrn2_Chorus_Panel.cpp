/*
 * Builds the chorus panel. The effect base gets the "ChorusLock" property, the chorus parameter
 * IDs and the "ChorusState" LED; four controls follow. addLockComponents runs after the controls
 * are built, so the overlay and the lock are added after them. resized places the lock row first
 * and then each control at its named box.
 */
#include "editor/Lyrn2_Chorus_Panel.h"

#include "core/EffectParameterIDs.h"

Lyrn2_Chorus_Panel::Lyrn2_Chorus_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                        juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      Lyrn2_Effect_Panel_Base (*this, "ChorusLock", makeChorusParameterIDs(), "ChorusState"),
      rate (*this, parameters, "ChorusRate"),
      depth (*this, parameters, "ChorusDepth"),
      mode (*this, parameters, "ChorusMode"),
      mix (*this, parameters, "ChorusMix")
{
    addLockComponents();
}

Lyrn2_Chorus_Panel::~Lyrn2_Chorus_Panel() = default;

void Lyrn2_Chorus_Panel::resized()
{
    layOutLockComponents (LayoutBoxes::get ("Chorus.LED"), LayoutBoxes::get ("Chorus.Lock"),
                          LayoutBoxes::get ("Chorus.Overlay"));
    rate.setBounds (getBoxInGUI (LayoutBoxes::get ("Chorus.Rate")));
    depth.setBounds (getBoxInGUI (LayoutBoxes::get ("Chorus.Depth")));
    mode.setBounds (getBoxInGUI (LayoutBoxes::get ("Chorus.Mode")));
    mix.setBounds (getBoxInGUI (LayoutBoxes::get ("Chorus.Mix")));
}
