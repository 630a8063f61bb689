/*
 * Builds the amplitude envelope panel from four vertical layer sliders, one per LayerParam index,
 * and gives them one shared drag sensitivity. resized places each slider at its named box of the
 * layout table, converted by getBoxInGUI.
 */
#include "editor/Lyrn2_AmpEnvelope_Panel.h"

#include "core/LayerParameterIDs.h"

Lyrn2_AmpEnvelope_Panel::Lyrn2_AmpEnvelope_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                                  juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      attack (*this, parameters, perInstance, LayerParam::AmpEnvelopeAttack),
      decay (*this, parameters, perInstance, LayerParam::AmpEnvelopeDecay),
      sustain (*this, parameters, perInstance, LayerParam::AmpEnvelopeSustain),
      release (*this, parameters, perInstance, LayerParam::AmpEnvelopeRelease)
{
    // 281 is the pixel distance a drag needs to sweep a slider's full range; all four sliders
    // share it.
    for (auto* s : { &attack, &decay, &sustain, &release })
        s->setMouseDragSensitivity (281);
}

Lyrn2_AmpEnvelope_Panel::~Lyrn2_AmpEnvelope_Panel() = default;

void Lyrn2_AmpEnvelope_Panel::resized()
{
    attack.setBounds (getBoxInGUI (LayoutBoxes::get ("AmpEnvelope.Attack")));
    decay.setBounds (getBoxInGUI (LayoutBoxes::get ("AmpEnvelope.Decay")));
    sustain.setBounds (getBoxInGUI (LayoutBoxes::get ("AmpEnvelope.Sustain")));
    release.setBounds (getBoxInGUI (LayoutBoxes::get ("AmpEnvelope.Release")));
}
