#include "editor/Lyrn2_Main_Section.h"

#include "editor/Lyrn2_Image_Keyboard.h"

Lyrn2_Main_Section::BankSelector::BankSelector (juce::ValueTree& perInstanceSettings, int layerIndex)
    : settings (perInstanceSettings), layer (layerIndex)
{
}

void Lyrn2_Main_Section::BankSelector::mouseUp (const juce::MouseEvent& e)
{
    if (getLocalBounds().contains (e.getPosition()))
        settings.setProperty ("BankBrowserVisible", layer + 1, nullptr);
}

Lyrn2_Main_Section::Lyrn2_Main_Section (juce::AudioProcessorValueTreeState& parameters, juce::AudioProcessorEditor& editorToUse,
                                        Lyrn2_GUI_Base* parent, Lyrn2AudioProcessor& processorToUse,
                                        std::shared_ptr<juce::ValueTree>, juce::ValueTree& perInstance,
                                        Lyrn2_Image_Keyboard& imageKeyboard)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      processor (processorToUse),
      keyboard (imageKeyboard),
      selectorA (perInstance, 0),
      selectorB (perInstance, 1),
      voicePanel (parameters, perInstance, editorToUse, parent),
      lfoPanel (parameters, perInstance, editorToUse, parent),
      filterPanel (parameters, perInstance, editorToUse, parent),
      ampEnvelopePanel (parameters, perInstance, editorToUse, parent),
      eqPanel (parameters, perInstance, editorToUse, parent),
      performancePanel (parameters, perInstance, editorToUse, parent),
      controlPanel (parameters, perInstance, editorToUse, parent)
{
    // The section and the EQ panel (which overlaps its neighbours) take no
    // clicks themselves; their children do.
    setInterceptsMouseClicks (false, true);
    eqPanel.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (selectorA);
    addAndMakeVisible (selectorB);

    for (auto* panel : std::initializer_list<juce::Component*> { &voicePanel, &lfoPanel, &filterPanel, &ampEnvelopePanel,
                                                                  &eqPanel, &performancePanel, &controlPanel })
        addAndMakeVisible (panel);
}

Lyrn2_Main_Section::~Lyrn2_Main_Section() = default;

juce::Component& Lyrn2_Main_Section::getBankSelector (int layer) noexcept
{
    return layer == 1 ? static_cast<juce::Component&> (selectorB) : selectorA;
}

void Lyrn2_Main_Section::resized()
{
    selectorA.setBounds (getBoxInGUI (LayoutBoxes::get ("BankEdit.SelectorA")));
    selectorB.setBounds (getBoxInGUI (LayoutBoxes::get ("BankEdit.SelectorB")));
    voicePanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Voice")));
    lfoPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("LFO")));
    filterPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Filter")));
    ampEnvelopePanel.setBounds (getBoxInGUI (LayoutBoxes::get ("AmpEnvelope")));
    eqPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("EQ")));
    performancePanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Performance")));
    controlPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Control")));
}
