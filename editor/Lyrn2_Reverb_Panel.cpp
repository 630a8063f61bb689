/*
 * Builds the reverb panel: seven knobs bound to reverb parameters and a preset display backed by
 * the per-instance "reverbPreset" key. The display shows 1–5 while the tree stores 0–4;
 * presetChosen writes the tree, and valueTreePropertyChanged reads it back. The lock property also
 * stops the preset taking clicks before the effect base handles the lock.
 */
#include "editor/Lyrn2_Reverb_Panel.h"

#include "core/EffectParameterIDs.h"
#include "editor/InstanceSettingsKeys.h"

Lyrn2_Reverb_Panel::Lyrn2_Reverb_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                        juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      Lyrn2_Effect_Panel_Base (*this, "ReverbLock", makeReverbParameterIDs(), "ReverbState"),
      predelay (*this, parameters, "ReverbPredelay"),
      decay (*this, parameters, "ReverbDecay"),
      size (*this, parameters, "ReverbSize"),
      modFrequency (*this, parameters, "ReverbModFrequency"),
      modDepth (*this, parameters, "ReverbModDepth"),
      damping (*this, parameters, "ReverbDamping"),
      mix (*this, parameters, "ReverbMix")
{
    preset.setScrollWheelEnabled (false);
    preset.onValueChanged = [this] { presetChosen(); };
    addAndMakeVisible (preset);

    // Calls the handler by hand, so the stored preset and lock state reach the display before any
    // change arrives.
    valueTreePropertyChanged (perInstanceSettings, InstanceSettingsKeys::reverbPreset);
    valueTreePropertyChanged (perInstanceSettings, lockProperty);

    addLockComponents();
}

Lyrn2_Reverb_Panel::~Lyrn2_Reverb_Panel() = default;

void Lyrn2_Reverb_Panel::presetChosen()
{
    // Joins the undo step before it, as the other preset edits always have.
    perInstanceSettings.setProperty (InstanceSettingsKeys::reverbPreset, preset.getValue() - 1.0, parameterTree.undoManager);
}

void Lyrn2_Reverb_Panel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == InstanceSettingsKeys::reverbPreset)
    {
        // For example, a stored 2 shows 3, and a missing key shows 1.
        preset.setValue ((int) tree.getProperty (InstanceSettingsKeys::reverbPreset, 0) + 1, juce::dontSendNotification);
        preset.repaint();
        return;
    }

    if (property == lockProperty)
        preset.setInterceptsMouseClicks (! (bool) tree.getProperty (lockProperty, false), false);

    Lyrn2_Effect_Panel_Base::valueTreePropertyChanged (tree, property);
}

void Lyrn2_Reverb_Panel::setScaleTransform (juce::AffineTransform t)
{
    // For example, an identity transform (mat10 0, mat11 1, mat12 0) gives a 50 px menu item.
    preset.popupItemHeight = 50.0f * (t.mat10 + t.mat11) + t.mat12;
}

void Lyrn2_Reverb_Panel::resized()
{
    layOutLockComponents (LayoutBoxes::get ("Reverb.LED"), LayoutBoxes::get ("Reverb.Lock"),
                          LayoutBoxes::get ("Reverb.Overlay"));
    predelay.setBounds (getBoxInGUI (LayoutBoxes::get ("Reverb.Predelay")));
    decay.setBounds (getBoxInGUI (LayoutBoxes::get ("Reverb.Decay")));
    size.setBounds (getBoxInGUI (LayoutBoxes::get ("Reverb.Size")));
    modFrequency.setBounds (getBoxInGUI (LayoutBoxes::get ("Reverb.ModFrequency")));
    modDepth.setBounds (getBoxInGUI (LayoutBoxes::get ("Reverb.ModDepth")));
    damping.setBounds (getBoxInGUI (LayoutBoxes::get ("Reverb.Damping")));
    mix.setBounds (getBoxInGUI (LayoutBoxes::get ("Reverb.Mix")));
    preset.setBounds (getBoxInGUI (LayoutBoxes::get ("Reverb.Preset")));
}
