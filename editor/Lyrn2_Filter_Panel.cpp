/*
 * Builds a layer's filter controls and places them on their spots of the background image. The
 * constructor binds each knob and slider to its layer parameter, apart from type and mode, which
 * take no parameter ID here, and slows the drag of the envelope sliders. resized then takes every
 * box from the shared layout table and maps it into this panel's coordinates, so the panel can sit
 * anywhere in the instrument GUI and its controls still line up with the image.
 */
#include "editor/Lyrn2_Filter_Panel.h"

#include "core/LayerParameterIDs.h"

Lyrn2_Filter_Panel::Lyrn2_Filter_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                        juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      cutoff (*this, parameters, perInstance, LayerParam::FilterCutoff),
      resonance (*this, parameters, perInstance, LayerParam::FilterResonance),
      tracking (*this, parameters, perInstance, LayerParam::FilterTracking),
      type (*this, parameters, perInstance),
      mode (*this, parameters, perInstance),
      envelopeAmount (*this, parameters, perInstance, LayerParam::FilterEnvelopeAmount),
      envelopeAttack (*this, parameters, perInstance, LayerParam::FilterEnvelopeAttack),
      envelopeDecay (*this, parameters, perInstance, LayerParam::FilterEnvelopeDecay),
      envelopeSustain (*this, parameters, perInstance, LayerParam::FilterEnvelopeSustain),
      envelopeRelease (*this, parameters, perInstance, LayerParam::FilterEnvelopeRelease)
{
    // setMouseDragSensitivity sets how many pixels of drag cover a slider's whole range, so each
    // of the five envelope sliders needs 281 pixels from end to end.
    for (auto* s : { &envelopeAmount, &envelopeAttack, &envelopeDecay, &envelopeSustain, &envelopeRelease })
        s->setMouseDragSensitivity (281);
}

Lyrn2_Filter_Panel::~Lyrn2_Filter_Panel() = default;

void Lyrn2_Filter_Panel::resized()
{
    // Each name is a row of the layout table in the instrument GUI's coordinates. getBoxInGUI
    // converts it through the parent, so the results are right only once this panel sits inside
    // the instrument GUI.
    cutoff.setBounds (getBoxInGUI (LayoutBoxes::get ("Filter.Cutoff")));
    resonance.setBounds (getBoxInGUI (LayoutBoxes::get ("Filter.Resonance")));
    tracking.setBounds (getBoxInGUI (LayoutBoxes::get ("Filter.Tracking")));
    type.setBounds (getBoxInGUI (LayoutBoxes::get ("Filter.Type")));
    mode.setBounds (getBoxInGUI (LayoutBoxes::get ("Filter.Mode")));
    envelopeAmount.setBounds (getBoxInGUI (LayoutBoxes::get ("Filter.EnvelopeAmount")));
    envelopeAttack.setBounds (getBoxInGUI (LayoutBoxes::get ("Filter.EnvelopeAttack")));
    envelopeDecay.setBounds (getBoxInGUI (LayoutBoxes::get ("Filter.EnvelopeDecay")));
    envelopeSustain.setBounds (getBoxInGUI (LayoutBoxes::get ("Filter.EnvelopeSustain")));
    envelopeRelease.setBounds (getBoxInGUI (LayoutBoxes::get ("Filter.EnvelopeRelease")));
}
