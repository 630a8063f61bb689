/*
 * The bank strip's controls write only to per-instance settings. Edit mode and solo go through the
 * undo manager; the bank browser's visibility does not. The panel listens to that tree, and
 * valueTreePropertyChanged pushes each change back into the button toggles and the selectors'
 * fields. Buttons therefore show what the tree holds, not their own click. Bank names are read at
 * construction and on each bankLoadsFinished. Each selector keeps its own copy of editMode and
 * bankBrowserClosed for its outline, and the panel draws the link line between the two selectors.
 */
#include "editor/Lyrn2_Bank_Edit_Panel.h"

#include "core/Lyrn2AudioProcessor.h"
#include "editor/GuiColourConstants.h"
#include "editor/InstanceSettingsKeys.h"


namespace
{
// Holds the soloed layer index (0 or 1), or -1 when no layer is soloed.
const juce::Identifier bankSoloModeId ("SOLO_MODE");

// Used both as the selector outline's width and as the link line's width.
constexpr float outlineThickness = 6.0f;

// Accepts a string such as "2" as well as a number; a string that is not a number gives 0.
int toInt (const juce::var& v)
{
    return v.isString() ? v.toString().getIntValue() : (int) v;
}
} // namespace

//==============================================================================
Lyrn2_Bank_Edit_Panel::BankSelector::BankSelector (int layerIndex)
    : layer (layerIndex),
      layerColour (guiColourConstants[layerIndex == 1 ? 1 : 0])
{
    // updateShape runs after the direction is set, so the arrow is drawn pointing down.
    downArrow.pointingDown = true;
    downArrow.updateShape();

    label.setFont (juce::Font (60.0f));
    // Replaced when the panel calls showBankNames in its constructor, which writes an empty string
    // when no bank is selected.
    label.setText ("Use the tape bank browser to load a tape", juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    label.setJustificationType (juce::Justification::centred);
    // Clicks on the name are the selector's.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    // Carries the open state; never shown.
    toggle.setClickingTogglesState (true);

    addAndMakeVisible (upArrow);
    addAndMakeVisible (downArrow);
}

Lyrn2_Bank_Edit_Panel::BankSelector::~BankSelector() = default;

juce::Colour Lyrn2_Bank_Edit_Panel::BankSelector::getOutlineColour() const
{
    // In link mode (2), both selectors share the link colour.
    if (editMode == 2)
        return guiColourConstants[2];

    if (editMode == layer)
        return layerColour;

    // For any other mode, the outline matches the background and so cannot be seen.
    return findColour (juce::ResizableWindow::backgroundColourId);
}

void Lyrn2_Bank_Edit_Panel::BankSelector::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));

    if (bankBrowserClosed)
    {
        g.setColour (getOutlineColour());
        g.drawRect (getLocalBounds(), (int) outlineThickness);
    }
}

void Lyrn2_Bank_Edit_Panel::BankSelector::resized()
{
    const int w = getWidth(), h = getHeight();
    toggle.setBounds (0, 0, w, h);

    // Example with w=1000 and h=200: e=100, c=190, label 710 wide, arrows 70 wide, g=150, t=75.
    // The up arrow spans y 29 to 96 and the down arrow y 104 to 171. Layer 0 puts its arrows at
    // x=915 and its label at x=190. Layer 1 puts its arrows at x=15 and its label at x=100.
    const int e = juce::jmin (w, juce::roundToInt (0.1 * w));
    const int c = juce::jmin (w - e, juce::roundToInt (0.19 * w));
    const int labelWidth = w - e - c;
    const int arrowWidth = juce::jmax (e - 30, 0);
    const int g = juce::jmax (h - 50, 0);
    const int t = juce::jmin (g, (int) (g * 0.5));

    const int arrowX = layer == 0 ? w - e + 15 : 15;
    const int labelX = layer == 0 ? c : e;

    upArrow.setBounds (arrowX, 29, arrowWidth, juce::jmax (t - 8, 0));
    downArrow.setBounds (arrowX, 29 + t, arrowWidth, juce::jmax (g - t - 8, 0));
    label.setBounds (labelX, 0, labelWidth, h);
}

void Lyrn2_Bank_Edit_Panel::BankSelector::mouseUp (const juce::MouseEvent& e)
{
    // Only a click that both starts and ends on the selector counts.
    const auto area = getLocalBounds();

    // triggerClick flips the hidden toggle, and the toggle's onClick writes the browser state
    // through openActionFor.
    if (area.contains (e.getPosition()) && area.contains (e.getMouseDownPosition()))
        toggle.triggerClick();
}

//==============================================================================
Lyrn2_Bank_Edit_Panel::Lyrn2_Bank_Edit_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                              juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      processor (getProcessor()),
      bankManager (processor.getBankManager())
{
    // The controls are built and the names filled in before the panel starts listening to the bank
    // manager and the settings tree.
    initBankSelectors();
    initEditModeButtons();
    initSoloButtons();

    bankManager.addListener (this);
    perInstanceSettings.addListener (this);
}

Lyrn2_Bank_Edit_Panel::~Lyrn2_Bank_Edit_Panel()
{
    bankManager.removeListener (this);
    perInstanceSettings.removeListener (this);
}

Lyrn2_GUI_Helpers::Layer_Edit_Button& Lyrn2_Bank_Edit_Panel::getEditButton (int mode) noexcept
{
    // Mode 1 gives editB, mode 2 gives link, and any other value gives editA.
    return mode == 1 ? editB : (mode == 2 ? link : editA);
}

void Lyrn2_Bank_Edit_Panel::initBankSelectors()
{
    for (int layer = 0; layer < 2; ++layer)
    {
        auto& selector = getSelector (layer);
        addAndMakeVisible (selector);
        selector.toggle.onClick = [this, layer] { openActionFor (layer); };
        // -1 steps to the previous bank and 1 to the next, for this layer only.
        selector.upArrow.onClick = [this, layer] { bankManager.stepBank (layer, -1); };
        selector.downArrow.onClick = [this, layer] { bankManager.stepBank (layer, 1); };
    }

    showBankNames();
}

void Lyrn2_Bank_Edit_Panel::initEditModeButtons()
{
    for (int mode = 0; mode < 3; ++mode)
    {
        auto& button = getEditButton (mode);
        button.setToggleable (true);
        // A click does not flip the button. Its state is set only when valueTreePropertyChanged
        // sees the new edit mode.
        button.setClickingTogglesState (false);
        button.onClick = [this, mode] { editActionFor (mode); };
        addAndMakeVisible (button);
    }
}

void Lyrn2_Bank_Edit_Panel::initSoloButtons()
{
    for (int layer = 0; layer < 2; ++layer)
    {
        auto& button = getSoloButton (layer);
        button.setToggleable (true);
        button.setClickingTogglesState (false);
        button.setButtonText ("Solo");
        button.onClick = [this, layer] { soloActionFor (layer); };
        addAndMakeVisible (button);
    }
}

//==============================================================================
void Lyrn2_Bank_Edit_Panel::openActionFor (int layer)
{
    // The toggle has already flipped by the time this runs. On writes layer + 1 (1 for A, 2 for
    // B); off writes 0.
    const int visible = getSelector (layer).toggle.getToggleState() ? layer + 1 : 0;
    perInstanceSettings.setProperty (InstanceSettingsKeys::bankBrowserVisible, visible, nullptr);
}

void Lyrn2_Bank_Edit_Panel::editActionFor (int mode)
{
    auto* undo = parameterTree.undoManager;

    // Starting a new transaction makes each click its own undo step. With no undo manager, the
    // write simply cannot be undone.
    if (undo != nullptr)
        undo->beginNewTransaction();

    perInstanceSettings.setProperty (InstanceSettingsKeys::editMode, mode, undo);
}

void Lyrn2_Bank_Edit_Panel::soloActionFor (int layer)
{
    // The solo and the edited layer are one step: one Undo takes back both.
    auto* undo = parameterTree.undoManager;

    if (undo != nullptr)
        undo->beginNewTransaction();

    // The button still shows the old state here, because clicks do not toggle it. A soloed layer
    // clicked again writes -1; otherwise the layer's index is written.
    perInstanceSettings.setProperty (bankSoloModeId, getSoloButton (layer).getToggleState() ? -1 : layer, undo);
    perInstanceSettings.setProperty (InstanceSettingsKeys::editMode, layer, undo);
}

void Lyrn2_Bank_Edit_Panel::showBankNames()
{
    for (int layer = 0; layer < 2; ++layer)
    {
        const auto bank = bankManager.getSelectedBank (layer);
        getSelector (layer).label.setText (bank.isValid() ? bank["display-name"].toString() : juce::String(),
                                           juce::dontSendNotification);
    }
}

void Lyrn2_Bank_Edit_Panel::bankLoadsFinished (Lyrn2_BankManager*)
{
    showBankNames();
}

void Lyrn2_Bank_Edit_Panel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == InstanceSettingsKeys::bankBrowserVisible)
    {
        // Both toggles are set from the single stored value. Opening one layer's browser therefore
        // clears the other layer's toggle, and a negative value clears both.
        const int open = InstanceSettingsKeys::bankBrowserLayerOf (tree[property]);
        selectorA.toggle.setToggleState (open == 0, juce::dontSendNotification);
        selectorB.toggle.setToggleState (open == 1, juce::dontSendNotification);
        bankBrowserClosed = open < 0;

        for (auto* selector : { &selectorA, &selectorB })
        {
            selector->bankBrowserClosed = bankBrowserClosed;
            selector->repaint();
        }

        repaint();
    }
    else if (property == InstanceSettingsKeys::editMode)
    {
        // Buttons are updated without notification so that their onClick, which writes the tree,
        // does not run again.
        editMode = toInt (tree[property]);

        for (int mode = 0; mode < 3; ++mode)
            getEditButton (mode).setToggleState (mode == editMode, juce::dontSendNotification);

        for (auto* selector : { &selectorA, &selectorB })
        {
            selector->editMode = editMode;
            selector->repaint();
        }

        repaint();
    }
    else if (property == bankSoloModeId)
    {
        // -1 or any other index leaves both solo buttons off.
        const int solo = toInt (tree[property]);

        for (int layer = 0; layer < 2; ++layer)
            getSoloButton (layer).setToggleState (solo == layer, juce::dontSendNotification);
    }
}

//==============================================================================
void Lyrn2_Bank_Edit_Panel::paint (juce::Graphics& g)
{
    if (! isLinkLineShown())
        return;

    const auto a = selectorA.getBounds(), b = selectorB.getBounds();
    // The line is horizontal at the vertical centre of selector A, and runs from A's right edge to
    // B's left edge.
    const auto y = (float) (a.getY() + a.getHeight() / 2);
    g.setColour (guiColourConstants[2]);
    g.drawLine ((float) a.getRight(), y, (float) b.getX(), y, outlineThickness);
}

void Lyrn2_Bank_Edit_Panel::resized()
{
    // Every control takes its named box from the layout table, scaled to the window by
    // getBoxInGUI.
    soloA.setBounds (getBoxInGUI (LayoutBoxes::get ("BankEdit.SoloA")));
    selectorA.setBounds (getBoxInGUI (LayoutBoxes::get ("BankEdit.SelectorA")));
    editA.setBounds (getBoxInGUI (LayoutBoxes::get ("BankEdit.EditA")));
    link.setBounds (getBoxInGUI (LayoutBoxes::get ("BankEdit.Link")));
    editB.setBounds (getBoxInGUI (LayoutBoxes::get ("BankEdit.EditB")));
    selectorB.setBounds (getBoxInGUI (LayoutBoxes::get ("BankEdit.SelectorB")));
    soloB.setBounds (getBoxInGUI (LayoutBoxes::get ("BankEdit.SoloB")));
}
