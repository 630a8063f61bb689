/*
 * Builds the ensemble panel. It has an effect lock and LED like the other effect panels, and five
 * controls. A listener on "EnsembleType" shows the voice-count control for the first engine and
 * the tone control for any other engine. If the tree has no such parameter, no listener is
 * attached and both controls keep their default visibility. The lock components are added last,
 * and resized places the lock row before the controls.
 */
#include "editor/Lyrn2_Ensemble_Panel.h"

#include "core/EffectParameterIDs.h"

Lyrn2_Ensemble_Panel::Lyrn2_Ensemble_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                            juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      Lyrn2_Effect_Panel_Base (*this, "EnsembleLock", makeEnsembleParameterIDs(), "EnsembleState"),
      detune (*this, parameters, "EnsembleDetune"),
      voices (*this, parameters, "EnsembleVoices"),
      mix (*this, parameters, "EnsembleMix"),
      tone (*this, parameters, "EnsembleTone"),
      type (*this, parameters, "EnsembleType")
{
    // Only the first engine has a voice count, only the second a tone.
    if (auto* parameter = parameters.getParameter ("EnsembleType"))
        typeListener.attach (*parameter, [this] (float value)
        {
            // The value is rounded first: 0.4 counts as the first engine (0), and 1.0 counts as
            // the second.
            const bool first = juce::roundToInt (value) == 0;
            voices.setVisible (first);
            tone.setVisible (! first);
        });

    // Added after every control so that the overlay and the lock lie above them.
    addLockComponents();
}

Lyrn2_Ensemble_Panel::~Lyrn2_Ensemble_Panel() = default;

void Lyrn2_Ensemble_Panel::resized()
{
    layOutLockComponents (LayoutBoxes::get ("Ensemble.LED"), LayoutBoxes::get ("Ensemble.Lock"),
                          LayoutBoxes::get ("Ensemble.Overlay"));
    detune.setBounds (getBoxInGUI (LayoutBoxes::get ("Ensemble.Detune")));
    voices.setBounds (getBoxInGUI (LayoutBoxes::get ("Ensemble.Voices")));
    mix.setBounds (getBoxInGUI (LayoutBoxes::get ("Ensemble.Mix")));
    tone.setBounds (getBoxInGUI (LayoutBoxes::get ("Ensemble.Tone")));
    type.setBounds (getBoxInGUI (LayoutBoxes::get ("Ensemble.Type")));
}
