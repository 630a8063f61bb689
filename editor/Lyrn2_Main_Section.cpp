/*
 * Builds the main section from panels that all share one parameter tree, per-instance settings,
 * editor and parent, places each panel in its layout box on resize, and runs the copy and paste
 * buttons through the processor's layer store. The per-instance "bankBrowserVisible" property is
 * both read and written here: its value decides whether the click-catcher is shown, and a
 * completed click on the catcher sets it to false. The constructor registers the section as a
 * listener on the settings tree and on the catcher's mouse events, and the destructor removes
 * both. The "editMode" property picks the layer that copy and paste act on.
 */
#include "editor/Lyrn2_Main_Section.h"

#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "core/Lyrn2AudioProcessor.h"
#include "editor/InstanceSettingsKeys.h"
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
      layerAFXSwitch (*this, parameters, "LayerAFXState"),
      layerBFXSwitch (*this, parameters, "LayerBFXState"),
      phaserPanel (parameters, perInstance, editorToUse, parent),
      chorusPanel (parameters, perInstance, editorToUse, parent),
      ensemblePanel (parameters, perInstance, editorToUse, parent),
      reverbPanel (parameters, perInstance, editorToUse, parent),
      keyboardPanel (parameters, perInstance, editorToUse, parent),
      keyboardRange (parameters, perInstance, editorToUse, parent, imageKeyboard),
      widthButton (*this, parameters, "Width"),
      widthOffIcon (*this, parameters, "Width"),
      widthOnIcon (*this, parameters, "Width")
{
    // The range bars are a child of the keyboard panel, not of this section, so their bounds are
    // in that panel's coordinates and resized below never sets them.
    keyboardPanel.addAndMakeVisible (keyboardRange);
    // Registered here so that valueTreePropertyChanged keeps the catcher's visibility in step
    // after the initial setting at the end of the constructor.
    perInstanceSettings.addListener (this);

    // The section and the EQ panel (which overlaps its neighbours) take no
    // clicks themselves; their children do.
    setInterceptsMouseClicks (false, true);
    eqPanel.setInterceptsMouseClicks (false, true);

    // Children are added in list order, so a later panel lies above an earlier one where they
    // overlap; the buttons and the catcher are added afterwards and lie above all of these.
    for (auto* panel : std::initializer_list<juce::Component*> { &bankEditPanel, &voicePanel, &lfoPanel, &filterPanel,
                                                                  &ampEnvelopePanel, &eqPanel, &performancePanel,
                                                                  &phaserPanel, &chorusPanel, &ensemblePanel, &reverbPanel,
                                                                  &keyboardPanel, &controlPanel })
        addAndMakeVisible (panel);

    initCopyPasteButtons();
    // With false, only events on the catcher itself reach mouseUp, not events on its children.
    clickCatcher.addMouseListener (this, false);

    // Under AAX the processor leaves the first patch to the first editor.
    auto& patches = processor.getPatchManager();

    // The patch loads only when none is valid, so opening a second editor, or reopening one, keeps
    // the current patch.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_AAX && ! patches.getCurrentPatch().isValid())
        processor.loadStartPatch();

    // Fully transparent and square, so the catcher is invisible but still takes clicks. It is
    // added last, which puts it above every panel.
    clickCatcher.opacity = 0.0f;
    clickCatcher.cornerSize = 0.0f;
    addAndMakeVisible (clickCatcher);
    // Shown when the property names a layer, that is, when bankBrowserLayerOf gives 0 or more.
    // valueTreePropertyChanged uses the same test.
    clickCatcher.setVisible (InstanceSettingsKeys::bankBrowserLayerOf (perInstanceSettings.getProperty (InstanceSettingsKeys::bankBrowserVisible)) >= 0);
}

Lyrn2_Main_Section::~Lyrn2_Main_Section()
{
    // Both registrations point at this object, so they must go before it is destroyed.
    perInstanceSettings.removeListener (this);
    clickCatcher.removeMouseListener (this);
}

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
    copyButton.setBounds (getBoxInGUI (LayoutBoxes::get ("Main.Copy")));
    pasteButton.setBounds (getBoxInGUI (LayoutBoxes::get ("Main.Paste")));
    layerAFXSwitch.setBounds (getBoxInGUI (LayoutBoxes::get ("Main.LayerAFX")));
    layerBFXSwitch.setBounds (getBoxInGUI (LayoutBoxes::get ("Main.LayerBFX")));
    controlPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Control")));
    phaserPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Phaser")));
    chorusPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Chorus")));
    ensemblePanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Ensemble")));
    reverbPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Reverb")));
    keyboardPanel.setBounds (getBoxInGUI (LayoutBoxes::get ("Keyboard")));
    widthButton.setBounds (getBoxInGUI (LayoutBoxes::get ("Main.Width")));
    widthOffIcon.setBounds (getBoxInGUI (LayoutBoxes::get ("Main.WidthOff")));
    widthOnIcon.setBounds (getBoxInGUI (LayoutBoxes::get ("Main.WidthOn")));

    // Below the bank selectors, so that they stay clickable, and as far in
    // from the sides as the table's row.
    static constexpr auto& catcher = LayoutBoxes::get ("Main.ClickCatcher");
    const int top = bankEditPanel.getBottom();
    // Only the catcher box's x is used, as the inset on both sides. For example, x = 20 on a
    // section 1000 wide gives a catcher 960 wide from x 20, starting at the bank panel's bottom.
    // jmax keeps the width and height at zero or more when the section is narrower than twice the
    // inset or shorter than that bottom.
    clickCatcher.setBounds (catcher.x, top, juce::jmax (0, getWidth() - 2 * catcher.x), juce::jmax (0, getHeight() - top));
}

//==============================================================================
void Lyrn2_Main_Section::initCopyPasteButtons()
{
    // The lambdas capture this. The buttons are members, so they are destroyed along with the
    // section.
    copyButton.onClick = [this] { copyLayer(); };
    pasteButton.onClick = [this] { pasteLayer(); };
    addAndMakeVisible (copyButton);
    addAndMakeVisible (pasteButton);
}

void Lyrn2_Main_Section::copyLayer()
{
    // Only edit mode 1 copies layer B. Mode 0 and every other value, including link and offset,
    // copy layer A.
    const int layer = (int) perInstanceSettings.getProperty (InstanceSettingsKeys::editMode) == 1 ? 1 : 0;
    const juce::String layerName (layer == 1 ? "Layer B" : "Layer A");
    // The modifiers are read live when the click fires, so Shift must be held at that moment.
    const bool parametersOnly = juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();

    // The second argument is true unless Shift is held; true copies the bank together with the
    // parameters.
    processor.getLayerStore().copyLayer (layer, ! parametersOnly);
    showNotification (layerName + (parametersOnly ? " parameters copied."
                                                  : " bank and parameters copied.\n(Shift-click to copy parameters only)."));
}

void Lyrn2_Main_Section::pasteLayer()
{
    const int mode = (int) perInstanceSettings.getProperty (InstanceSettingsKeys::editMode);

    // The edit mode value doubles as the layer index, so only modes 0 and 1 can paste.
    if (mode == 0 || mode == 1)
        processor.getLayerStore().pasteLayer (mode);
    else
        showNotification ("Cannot paste whilst layers are linked.");
}

void Lyrn2_Main_Section::showNotification (const juce::String& message)
{
    // Until setAlertManager has been called, the notice is dropped, but the copy or paste has
    // already taken place.
    if (alertManager != nullptr)
        alertManager->createAndShowNotification ({}, {}, message, "OK", {}, {}, false, false);
}

//==============================================================================
void Lyrn2_Main_Section::mouseUp (const juce::MouseEvent& e)
{
    // Filters out mouse-ups that did not come from the catcher.
    if (e.eventComponent != &clickCatcher)
        return;

    const auto event = e.getEventRelativeTo (this);
    const auto bounds = getLocalBounds().toFloat();

    // Both the press and the release must fall inside the section, so a drag that leaves it does
    // not close the browser.
    if (bounds.contains (event.position) && bounds.contains (event.mouseDownPosition))
        perInstanceSettings.setProperty (InstanceSettingsKeys::bankBrowserVisible, false, nullptr);
}

void Lyrn2_Main_Section::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Every other property of the settings tree is ignored.
    if (property == InstanceSettingsKeys::bankBrowserVisible)
        clickCatcher.setVisible (InstanceSettingsKeys::bankBrowserLayerOf (tree.getProperty (property)) >= 0);
}
