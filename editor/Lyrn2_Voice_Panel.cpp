/*
 * Builds a layer's voice panel. Nine controls are bound to layer parameters in the initialiser
 * list, and resized places each one in its named layout box. The tune knob overrides snapValue, so
 * a drag lands on whole values unless the fine-tune modifier is held.
 */
#include "editor/Lyrn2_Voice_Panel.h"

#include "core/LayerParameterIDs.h"

#include <cmath>

Lyrn2_Voice_Panel::Lyrn2_Voice_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                      juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      tune (*this, parameters, perInstance, LayerParam::Tune),
      detune (*this, parameters, perInstance, LayerParam::Detune),
      level (*this, parameters, perInstance, LayerParam::Level),
      pan (*this, parameters, perInstance, LayerParam::Pan),
      wowSpeed (*this, parameters, perInstance, LayerParam::WowSpeed),
      wowLevel (*this, parameters, perInstance, LayerParam::WowLevel),
      instability (*this, parameters, perInstance, LayerParam::Instability),
      flutterSpeed (*this, parameters, perInstance, LayerParam::FlutterSpeed),
      flutterLevel (*this, parameters, perInstance, LayerParam::FlutterLevel)
{
    // A full sweep of the pan slider takes 210 pixels of mouse travel.
    pan.setMouseDragSensitivity (210);
}

Lyrn2_Voice_Panel::~Lyrn2_Voice_Panel() = default;

double Lyrn2_Voice_Panel::TuneSlider::snapValue (double attemptedValue, DragMode)
{
    // testFlags is true when any bit of fineTuneModifier is down, so Shift held with other keys
    // still passes the exact value through.
    if (juce::ModifierKeys::getCurrentModifiers().testFlags (fineTuneModifier))
        return attemptedValue;

    // std::trunc cuts toward zero, so 2.7 becomes 2 and -2.7 becomes -2.
    return std::trunc (attemptedValue);
}

void Lyrn2_Voice_Panel::resized()
{
    tune.setBounds (getBoxInGUI (LayoutBoxes::get ("Voice.Tune")));
    level.setBounds (getBoxInGUI (LayoutBoxes::get ("Voice.Level")));
    detune.setBounds (getBoxInGUI (LayoutBoxes::get ("Voice.Detune")));
    pan.setBounds (getBoxInGUI (LayoutBoxes::get ("Voice.Pan")));
    wowLevel.setBounds (getBoxInGUI (LayoutBoxes::get ("Voice.WowLevel")));
    flutterLevel.setBounds (getBoxInGUI (LayoutBoxes::get ("Voice.FlutterLevel")));
    wowSpeed.setBounds (getBoxInGUI (LayoutBoxes::get ("Voice.WowSpeed")));
    instability.setBounds (getBoxInGUI (LayoutBoxes::get ("Voice.Instability")));
    flutterSpeed.setBounds (getBoxInGUI (LayoutBoxes::get ("Voice.FlutterSpeed")));
}
