/*
 * Assembles the instrument GUI and keeps it in step with two settings trees. Per-instance settings
 * say which layer's bank browser is open and whether the patch browser shows; user settings hold
 * the bank browser's last size and the font choice. The constructor registers listeners and
 * replays both trees so the children start from the stored state. The first resized lays out every
 * child once and then reopens a bank browser saved as open. Mouse events from all children reach
 * this component: a click outside the open bank browser's outline closes it, and a click on a
 * parameter slider shows that slider's value in the header.
 */
#include "editor/Lyrn2_GUI.h"

#include "core/GuiAssetSource.h"
#include "core/Lyrn2AudioProcessor.h"
#include "editor/InstanceSettingsKeys.h"
#include "editor/Lyrn2_MidiMappable_GUI_Base.h"
#include "editor/Lyrn2_PluginFrameComponent.h"
#include "gui_lib/PatchBrowserSettings.h"

#include <cmath>

namespace
{
const juce::Identifier guiBankBrowserWidthId ("BankBrowserComponentWidth");
const juce::Identifier guiBankBrowserHeightId ("BankBrowserComponentHeight");

int guiRoundHalfToEven (double v)
{
    // std::nearbyint follows the current rounding mode, by default to nearest with ties to even,
    // so 2.5 gives 2 and 3.5 gives 4.
    return (int) std::nearbyint (v);
}

int guiListRowHeight (float fontScale)
{
    // Uses 35 pixels per unit of font scale, truncated and never below 1. A scale of 1.2 gives 42;
    // a scale of 0.01 gives 1.
    return juce::jmax (1, (int) (35.0f * fontScale));
}

// Sends every property of the tree to its listeners, so they start from it.
void resendGuiSettings (juce::ValueTree& tree, const juce::Identifier& except = {})
{
    // Each property is announced even though its value is unchanged, so listeners run their normal
    // handlers on the stored value.
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (const auto name = tree.getPropertyName (i); name != except)
            tree.sendPropertyChangeMessage (name);
}
} // namespace

Lyrn2_GUI::Lyrn2_GUI (juce::AudioProcessorValueTreeState& parameters, Lyrn2AudioProcessor& processorToUse,
                      juce::AudioProcessorEditor& editorToUse, std::shared_ptr<juce::ValueTree> userSettingsToUse,
                      juce::ValueTree& perInstance, Lyrn2_PluginFrameComponent& frameToUse)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, this),
      processor (processorToUse),
      frame (frameToUse),
      patchBrowser (processorToUse.getPatchManager(), std::make_unique<Lyrn2_LookAndFeel::StyleSheet>()),
      backgroundImage (GuiAssetSource::getInstance().getImage ("lyrn4-background.png")),
      voicesLabelImage (GuiAssetSource::getInstance().getImage ("voices-label.png")),
      keyboard (userSettingsToUse, editorToUse, processorToUse.getKeyboardState()),
      mainSection (parameters, editorToUse, this, processorToUse, userSettingsToUse, perInstance, keyboard),
      bankBrowser (processorToUse.getBankManager(), perInstance),
      border0 (0, { &mainSection.getBankSelector (0), &bankBrowser }, bankBrowser),
      border1 (1, { &mainSection.getBankSelector (1), &bankBrowser }, bankBrowser),
      alertManager (this)
{
    background.setImage (backgroundImage, juce::RectanglePlacement::centred);
    voicesLabel.setImage (voicesLabelImage, juce::RectanglePlacement::centred);

    // The value is cast to int first, so 1.0 hides the voices label and any other type value shows
    // it.
    if (auto* ensembleType = parameters.getParameter ("EnsembleType"))
        ensembleTypeListener.attach (*ensembleType, [this] (float value) { showVoicesLabel ((int) value != 1); });

    // Also registers for the mouse events of every child. mouseDown needs this to see slider
    // clicks, and mouseUp needs it to see clicks anywhere in the GUI.
    addMouseListener (this, true);

    addAndMakeVisible (background);
    addChildComponent (voicesLabel);
    voicesLabel.setVisible (voicesLabelShown);
    addAndMakeVisible (keyboard);

    // Clicks on the bare background reach this GUI (and close the bank browser).
    background.setInterceptsMouseClicks (false, false);
    // The main section passes clicks to its children but takes none itself, so a click on its
    // empty area falls through to whatever lies below.
    mainSection.setInterceptsMouseClicks (false, true);
    mainSection.setAlertManager (&alertManager);

    addAndMakeVisible (mainSection);
    addAndMakeVisible (bankBrowser);
    bankBrowser.addComponentListener (this);
    bankBrowser.getSizeConstrainer().addChangeListener (this);
    bankBrowser.setAlertManager (&alertManager);

    patchBrowser.addComponentListener (this);
    addChildComponent (patchBrowser);

    patchBrowser.getInitPatchButton().onClick = [this]
    {
        patchBrowser.loadInitPatch();
        perInstanceSettings.setProperty (PatchBrowserSettings::browserVisible, false, nullptr);
    };

    lookAndFeel.makeProcessDefault();
    alertManager.setLookAndFeel (&lookAndFeel);

    // 24 * 60 * 60 * 1000 ms is one day.
    if (juce::SystemStats::getEnvironmentVariable (holdNotificationsVariable, {}) == "1")
        alertManager.notificationStayMs = 24 * 60 * 60 * 1000;
    mainSection.setLookAndFeel (&lookAndFeel);
    bankBrowser.setLookAndFeel (&lookAndFeel);

    // Every learnable control below, by its name, maps through the processor's manager.
    Lyrn2_MidiMappable_GUI_Base::connectAll (*this, processor.getMidiCCManager());

    userSettings->addListener (this);
    // Replayed after addListener, so valueTreePropertyChanged handles each stored value, such as
    // the font size, as if it had just changed.
    resendGuiSettings (*userSettings);

    // The processor answers "ReverbPreset" by loading that preset over the
    // reverb's parameters: a new editor must not do that again.
    perInstanceSettings.addListener (this);
    resendGuiSettings (perInstanceSettings, InstanceSettingsKeys::reverbPreset);

    if (GuiAssetSource::getInstance().isContainerMissing())
        addAndMakeVisible (missingResourcePanel);

    perInstanceSettings.addListener (&border0);
    perInstanceSettings.addListener (&border1);
    addAndMakeVisible (border0);
    addAndMakeVisible (border1);

    // The borders were registered after the replays above, so each is handed the current
    // bankBrowserVisible value directly.
    for (auto* border : { &border0, &border1 })
        border->valueTreePropertyChanged (perInstanceSettings, InstanceSettingsKeys::bankBrowserVisible);

    // What the instance reported before this editor, and whatever it reports
    // later. Visible first: an alert over a hidden owner hides it again when
    // answered, which would leave the editor without its GUI.
    setVisible (true);
    errorAlerts = std::make_unique<corvane::gui::ErrorAlertDisplay> (
        processor.getPatchManager().getErrorChannel(), [this] (const juce::String& message)
        {
            alertManager.createAndShowAlert ({}, corvane::gui::ErrorAlertDisplay::title, message,
                                             corvane::gui::ErrorAlertDisplay::button, {}, {}, false, false);
        });
}

Lyrn2_GUI::~Lyrn2_GUI()
{
    // Reset first, so no error reported during teardown can open an alert through the manager
    // while the rest is being taken down.
    errorAlerts.reset();
    lookAndFeel.releaseProcessDefault();

    // An editor never reopens with the bank browser open.
    perInstanceSettings.setProperty (InstanceSettingsKeys::bankBrowserVisible, false, nullptr);
    // mainSection is declared before lookAndFeel and so outlives it; both children drop the
    // pointer here, before any member is destroyed.
    mainSection.setLookAndFeel (nullptr);
    bankBrowser.setLookAndFeel (nullptr);

    userSettings->removeListener (this);
    perInstanceSettings.removeListener (this);
    bankBrowser.removeComponentListener (this);
    bankBrowser.getSizeConstrainer().removeChangeListener (this);
    patchBrowser.removeComponentListener (this);
    perInstanceSettings.removeListener (&border0);
    perInstanceSettings.removeListener (&border1);
    removeMouseListener (this);
}

//==============================================================================
void Lyrn2_GUI::resized()
{
    // Children are laid out only on the first call. Later calls only recompute the alert and
    // notification areas below.
    if (firstLayoutPending)
    {
        const auto whole = getLocalBounds();
        keyboard.setBounds (getBoxInGUI (LayoutBoxes::get ("Gui.Keyboard")));
        missingResourcePanel.setBounds (whole);
        mainSection.setBounds (whole);
        background.setBounds (whole);
        voicesLabel.setBounds (getBoxInGUI (LayoutBoxes::get ("Gui.VoicesLabel")));
        patchBrowser.setBounds (getBoxInGUI (LayoutBoxes::get ("Gui.PatchBrowser")));
        // Runs after mainSection.setBounds because layoutBankBrowser reads the bounds of bank
        // selector B inside it.
        layoutBankBrowser();
        border0.setBounds (whole);
        border1.setBounds (whole);
        // Cleared before showBankBrowser, which sizes and shows the browser only when no first
        // layout is pending.
        firstLayoutPending = false;

        // A restored state may hold the bank browser open: show it now that its areas exist.
        showBankBrowser (InstanceSettingsKeys::bankBrowserLayerOf (perInstanceSettings.getProperty (InstanceSettingsKeys::bankBrowserVisible)));
    }

    // Alerts in the middle, notifications in the top-right corner.
    const int w = getWidth(), h = getHeight();
    // Worked example at 1000 x 800: x = 150 and y = 200, so alerts get {150, 200, 700, 400}. Then
    // n = 300 and notifications get {700, 0, 300, 120}.
    const int x = guiRoundHalfToEven (w * 0.15), y = guiRoundHalfToEven (h * 0.25);
    alertManager.setAlertArea ({ x, y, juce::jmax (0, w - 2 * x), juce::jmax (0, h - 2 * y) });
    const int n = juce::jmin (w, guiRoundHalfToEven (w * 0.3));
    alertManager.setNotificationArea ({ w - n, 0, n, juce::jmin (h, guiRoundHalfToEven (h * 0.15)) });
}

void Lyrn2_GUI::layoutBankBrowser()
{
    // These references into the layout table are bound once, on the first call.
    static constexpr auto& areaA = LayoutBoxes::get ("Gui.BankBrowserA");
    static constexpr auto& limitBox = LayoutBoxes::get ("Gui.BankBrowserLimit");

    auto& selectorB = mainSection.getBankSelector (1);
    // This is selector B's right edge in this component's coordinates; layer B's browser area ends
    // there.
    const int right = getLocalArea (selectorB.getParentComponent(), selectorB.getBounds()).getRight();
    // The limit runs from area A's left edge to that right edge. If the edge lies left of area A,
    // the width becomes 0 and x moves to the edge.
    const juce::Rectangle<int> limit (juce::jmin (areaA.x, right), areaA.y, juce::jmax (0, right - areaA.x), limitBox.h);

    auto& constrainer = bankBrowser.getSizeConstrainer();
    constrainer.setLimit (limit);
    // The ratio is the limit's width over its height, so 600 x 300 gives 2.0. A zero-width limit
    // passes 0.0 instead of dividing.
    constrainer.setFixedAspectRatio (limit.getWidth() > 0 ? limit.getWidth() / (double) limit.getHeight() : 0.0);

    // A damaged settings file may hold any size: keep it within what the
    // constrainer would allow.
    using Limits = Lyrn2_BankBrowser::Constrainer;
    // Stored sizes are clamped into [minimum, max(minimum, limit)]. The inner jmax keeps that
    // range valid when the limit is below the minimum: with a minimum of 200 and a limit of 150,
    // the result is 200 whatever was stored.
    const int w = juce::jlimit (Limits::minimumWidth, juce::jmax (Limits::minimumWidth, limit.getWidth()),
                                (int) userSettings->getProperty (guiBankBrowserWidthId, areaA.w));
    const int h = juce::jlimit (Limits::minimumHeight, juce::jmax (Limits::minimumHeight, limit.getHeight()),
                                (int) userSettings->getProperty (guiBankBrowserHeightId, areaA.h));

    layerAArea = { areaA.x, areaA.y, w, h };
    // Layer B's area is right-aligned to selector B: with right = 900 and w = 400, it starts at x
    // = 500.
    layerBArea = { right - w, areaA.y, w, h };

    // The full-size call reaches componentMovedOrResized, which saves the size. The zero-height
    // call then collapses the browser, and that listener ignores zero height.
    bankBrowser.setBounds (layerAArea);
    bankBrowser.setBounds (layerAArea.withHeight (0));

    // The borders rebuild their outlines from the new areas.
    border0.updatePath();
    border1.updatePath();
}

//==============================================================================
void Lyrn2_GUI::mouseDown (const juce::MouseEvent& e)
{
    // Only sliders whose component name is a parameter ID show their value; clicks on anything
    // else do nothing here.
    if (auto* slider = dynamic_cast<juce::Slider*> (e.eventComponent))
        if (parameterTree.getParameter (slider->getName()) != nullptr)
            frame.getHeader().getParameterDisplay().showSliderValue (*slider);
}

void Lyrn2_GUI::mouseUp (const juce::MouseEvent& e)
{
    if (! bankBrowser.isVisible())
        return;

    // The outline is rebuilt before the test so it matches the browser's current bounds and layer.
    auto& border = getBorder (bankBrowser.getLayer());
    border.updatePath();
    const auto position = e.getEventRelativeTo (this).position;
    const auto& outline = border.getPath();

    // The browser closes only when the click misses the outline at both its rounded and its exact
    // position, each tested with a curve-flattening tolerance of 1.0. A hit on either keeps it
    // open.
    if (! outline.contains (position.roundToInt().toFloat(), 1.0f) && ! outline.contains (position, 1.0f))
        perInstanceSettings.setProperty (InstanceSettingsKeys::bankBrowserVisible, false, nullptr);
}

//==============================================================================
void Lyrn2_GUI::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray ({ openSettings, editModeA, editModeB, editModeLink });
}

void Lyrn2_GUI::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    struct Command
    {
        juce::CommandID id;
        const char* shortName;
        const char* description;
        juce::juce_wchar key;
    };

    // Each command's default key is its letter with the ctrl modifier, for example ctrl+a for
    // editModeA.
    static const Command commands[] = {
        { openSettings, "Open settings", "Open settings", ',' },
        { editModeA, "Editmodea", "Editmode", 'a' },
        { editModeB, "Editmodeb", "Editmodeb", 'b' },
        { editModeLink, "Editmodelink", "Editmodelink", 'l' },
    };

    for (const auto& c : commands)
    {
        // An unknown id leaves result untouched.
        if (c.id == commandID)
        {
            result.setInfo (c.shortName, c.description, "Edit", 0);
            result.addDefaultKeypress (c.key, juce::ModifierKeys::ctrlModifier);
        }
    }
}

bool Lyrn2_GUI::perform (const InvocationInfo& info)
{
    // Maps the three edit-mode commands to 0, 1 and 2. Any other id, openSettings included, gives
    // -1 and changes nothing here.
    const int editMode = info.commandID == editModeA ? 0
                       : info.commandID == editModeB ? 1
                       : info.commandID == editModeLink ? 2
                       : -1;

    // Undoable, merged into the current transaction.
    if (editMode >= 0)
        perInstanceSettings.setProperty (InstanceSettingsKeys::editMode, editMode, parameterTree.undoManager);

    // Returns true for every id, so the command counts as handled even when nothing changed.
    return true;
}

//==============================================================================
void Lyrn2_GUI::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Both settings trees report here, and properties are told apart only by name, not by which
    // tree sent them.
    if (property == InstanceSettingsKeys::bankBrowserVisible)
    {
        // bankBrowserLayerOf turns the stored value into a layer, 0 or 1, or a negative value that
        // closes the browser.
        showBankBrowser (InstanceSettingsKeys::bankBrowserLayerOf (tree.getProperty (property)));
    }
    else if (property == PatchBrowserSettings::browserVisible)
    {
        const bool visible = (bool) tree.getProperty (property);
        // setVisible also reaches componentVisibilityChanged, which writes the same value back
        // without calling this listener, so no loop forms.
        patchBrowser.setVisible (visible);

        // Opening the patch browser closes the bank browser.
        if (visible)
            perInstanceSettings.setProperty (InstanceSettingsKeys::bankBrowserVisible, false, nullptr);
    }
    else if (property == PatchBrowserSettings::fontSize)
    {
        applyFontSize (tree.getProperty (property));
    }
}

void Lyrn2_GUI::showBankBrowser (int layer)
{
    if (layer >= 0)
    {
        bankBrowser.setLayer (layer);

        // Before the first layout the areas are unset, so only the layer is stored; resized calls
        // this again once they exist.
        if (! firstLayoutPending)
        {
            const auto area = getBankBrowserArea (layer);

            // Bounds are set only when they differ, which avoids a needless move and resize.
            if (bankBrowser.getBounds() != area)
                bankBrowser.setBounds (area);

            bankBrowser.setVisible (true);
        }
    }
    else
    {
        bankBrowser.setVisible (false);
    }

    repaint();
}

void Lyrn2_GUI::applyFontSize (const juce::var& choice)
{
    patchBrowser.setFontScale (PatchBrowserSettings::fontScaleFor (choice));

    // Every list gets the same row height. Its viewport then scrolls one row per vertical step and
    // 20 pixels per horizontal step.
    for (auto* list : bankBrowser.getLists())
    {
        list->setRowHeight (guiListRowHeight (browserFontScale));

        if (auto* viewport = list->getViewport())
            viewport->setSingleStepSizes (20, list->getRowHeight());
    }
}

void Lyrn2_GUI::showVoicesLabel (bool shouldShow)
{
    // The flag is kept alongside the visibility; the constructor applies it when the label is
    // first added.
    voicesLabelShown = shouldShow;
    voicesLabel.setVisible (shouldShow);
}

void Lyrn2_GUI::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // Only the bank browser's own moves count. Zero height is the collapsed state from
    // layoutBankBrowser and is not stored.
    if (&component != &bankBrowser || bankBrowser.getHeight() == 0)
        return;

    const auto bounds = bankBrowser.getBounds();

    // The edge under the layer's selector stays; the other area takes the size.
    if (bankBrowser.getLayer() == 1)
    {
        // While open for layer B, area B takes the new bounds and area A takes the new size at its
        // own origin.
        layerBArea = bounds;
        layerAArea.setSize (bounds.getWidth(), bounds.getHeight());
    }
    else
    {
        layerAArea = bounds;
        // For layer A, area B keeps its right edge: a 400-wide browser with B's right edge at 900
        // puts B at x = 500.
        layerBArea = juce::Rectangle<int> (layerBArea.getRight() - bounds.getWidth(), layerBArea.getY(),
                                           bounds.getWidth(), bounds.getHeight());
    }

    // The size persists in user settings, where layoutBankBrowser reads it back and clamps it.
    userSettings->setProperty (guiBankBrowserWidthId, bounds.getWidth(), nullptr);
    userSettings->setProperty (guiBankBrowserHeightId, bounds.getHeight(), nullptr);
    repaint();
}

void Lyrn2_GUI::componentVisibilityChanged (juce::Component& component)
{
    // Written while excluding this listener, so valueTreePropertyChanged does not run for it; the
    // bank browser is therefore not closed by this path.
    if (&component == &patchBrowser)
        perInstanceSettings.setPropertyExcludingListener (this, PatchBrowserSettings::browserVisible, patchBrowser.isVisible(), nullptr);
}
