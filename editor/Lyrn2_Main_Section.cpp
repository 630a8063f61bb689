#include "editor/Lyrn2_Main_Section.h"

#include "editor/Lyrn2_Image_Keyboard.h"

Lyrn2_Main_Section::Lyrn2_Main_Section (juce::AudioProcessorValueTreeState& parameters, juce::AudioProcessorEditor& editorToUse,
                                        Lyrn2_GUI_Base* parent, Lyrn2AudioProcessor& processorToUse,
                                        std::shared_ptr<juce::ValueTree>, juce::ValueTree& perInstance,
                                        Lyrn2_Image_Keyboard& imageKeyboard)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      processor (processorToUse),
      keyboard (imageKeyboard),
      bankEditPanel (parameters, perInstance, editorToUse, parent),
      voicePanel (parameters, perInstance, editorToUse, parent),
      lfoPanel (parameters, perInstance, editorToUse, parent),
      filterPanel (parameters, perInstance, editorToUse, parent),
      ampEnvelopePanel (parameters, perInstance, editorToUse, parent),
      eqPanel (parameters, perInstance, editorToUse, parent),
      performancePanel (parameters, perInstance, editorToUse, parent),
      controlPanel (parameters, perInstance, editorToUse, parent),
      phaserPanel (parameters, perInstance, editorToUse, parent),
      chorusPanel (parameters, perInstance, editorToUse, parent),
      ensemblePanel (parameters, perInstance, editorToUse, parent),
      reverbPanel (parameters, perInstance, editorToUse, parent)
{
    // The section and the EQ panel (which overlaps its neighbours) take no
    // clicks themselves; their children do.
    setInterceptsMouseClicks (false, true);
    eqPanel.setInterceptsMouseClicks (false, true);

    for (auto* panel : std::initializer_list<juce::Component*> { &bankEditPanel, &voicePanel, &lfoPanel, &filterPanel,
                                                                  &ampEnvelopePanel, &eqPanel, &performancePanel,
                                                                  &phaserPanel, &chorusPanel, &ensemblePanel, &reverbPanel,
                                                                  &controlPanel })
        addAndMakeVisible (panel);
}

Lyrn2_Main_Section::~Lyrn2_Main_Section() = default;

juce::Component& Lyrn2_Main_Section::getBankSelector (int layer) noexcept
{
    return bankEditPanel.getSelector (layer);
}

void Lyrn2_Main_Section::resized()
{
    bankEditPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("BankEdit")));
    voicePanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Voice")));
    lfoPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("LFO")));
    filterPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Filter")));
    ampEnvelopePanel.setBounds (getBoxInGUI (LayoutBoxes::get ("AmpEnvelope")));
    eqPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("EQ")));
    performancePanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Performance")));
    controlPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Control")));
    phaserPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Phaser")));
    chorusPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Chorus")));
    ensemblePanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Ensemble")));
    reverbPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Reverb")));
}
