/*
 * Holds the frame above the instrument GUI and runs the settings window. The constructor builds
 * the frame and the GUI from the processor's state. initialiseFrameComponent must then wire the
 * header and footer to the processor's managers and per-instance tree, and only after that is the
 * frame shown. resized fits the GUI between header and footer. The settings button, or a change
 * broadcast, toggles a dialog window that is rebuilt from the user settings tree each time it
 * opens.
 */
#include "editor/PluginGUIContainer.h"

#include "core/Lyrn2AudioProcessor.h"
#include "gui_lib/PatchBrowserSettings.h"
#include "gui_lib/PluginSettingsDialogue.h"

PluginGUIContainer::PluginGUIContainer (Lyrn2AudioProcessor& processorToUse, juce::AudioProcessorEditor& editor)
    : processor (processorToUse),
      userSettings (processorToUse.getUserSettings()),
      frame (processorToUse.getValueTreeState()),
      gui (processorToUse.getValueTreeState(), processorToUse, editor, processorToUse.getUserSettings(),
           processorToUse.getPerInstanceSettings(), frame)
{
}

PluginGUIContainer::~PluginGUIContainer()
{
    // Runs in the destructor body, before any member is destroyed, so the header leaves the bank
    // manager's listener list while it still exists.
    processor.getBankManager().removeListener (&frame.getHeader());
}

void PluginGUIContainer::initialiseFrameComponent()
{
    auto& header = frame.getHeader();
    header.setSettingsTree (processor.getPerInstanceSettings());
    header.setPatchBrowser (gui.getPatchBrowser());

    // The stored font-size index, 0 when the property is absent, sets the patch browser's font
    // scale.
    gui.getPatchBrowser().setFontScale (PatchBrowserSettings::fontScaleFor (userSettings->getProperty (PatchBrowserSettings::fontSize, 0)));

    // This click action is the single way into the settings window; changeListenerCallback calls
    // it too.
    header.getSettingsButton().onClick = [this] { showSettingsWindow(); };
    header.setPatchManager (processor.getPatchManager());
    header.setBankManager (processor.getBankManager());

    auto& footer = frame.getFooter();
    footer.setPerInstanceSettingsTree (processor.getPerInstanceSettings());
    footer.setMidiCCManager (processor.getMidiCCManager());

    // Shown only after the wiring above, so the frame never appears unconnected.
    addAndMakeVisible (frame);
}

void PluginGUIContainer::resized()
{
    frame.setBounds (getLocalBounds());

    const int frameHeight = frame.getHeight();
    // The header is clipped to the frame and the footer to what remains, so the GUI height never
    // goes negative. A 500-high frame with header 60 and footer 40 gives the GUI y 60 and height
    // 400; a 50-high frame gives y 50 and height 0.
    const int header = juce::jmin (frameHeight, frame.getHeaderHeight());
    const int footer = frame.getFooterHeight();
    gui.setBounds (0, header, frame.getWidth(), (frameHeight - header) - juce::jmin (frameHeight - header, footer));
}

void PluginGUIContainer::showSettingsWindow()
{
    // A click while the window is shown only hides it; the hidden window stays owned until the
    // next opening replaces it.
    if (settingsWindow != nullptr && settingsWindow->isVisible())
    {
        settingsWindow->setVisible (false);
        return;
    }

    // The size is read before release() hands the dialogue to the options and leaves this pointer
    // empty.
    auto dialogue = createSettingsDialogue();
    const int width = dialogue->getWidth(), height = dialogue->getHeight();

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Settings";
    options.dialogBackgroundColour = dialogue->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.content.setOwned (dialogue.release());
    options.useNativeTitleBar = true;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;

    // Centred on the screen, on top when any window is; closing only hides
    // it, and the next click builds a fresh one with fresh values.
    settingsWindow.reset (options.create());
    // JUCE sizes the window for its own title bar before switching to the
    // native one, which would stretch the dialogue: size it again.
    settingsWindow->setContentComponentSize (width, height);
    // Centred again at the corrected size.
    settingsWindow->centreWithSize (settingsWindow->getWidth(), settingsWindow->getHeight());
    settingsWindow->setVisible (true);
}

std::unique_ptr<corvane::gui::PluginSettingsDialogue> PluginGUIContainer::createSettingsDialogue()
{
    auto dialogue = std::make_unique<corvane::gui::PluginSettingsDialogue> (userSettings, createSettingsList(), &processor);
    // Laid out at 600 by 700 first so the rows get their width. The rows then take their required
    // height plus 24, and the dialogue that plus 134: rows needing 300 become 324 high and the
    // dialogue 458.
    dialogue->setSize (600, 700);
    auto& rows = dialogue->getSettingsWindow();
    rows.setSize (rows.getWidth(), rows.getRequiredHeight() + 24);
    dialogue->setSize (600, rows.getHeight() + 134);
    return dialogue;
}

std::vector<corvane::gui::PluginSettingsComponent::Setting> PluginGUIContainer::createSettingsList()
{
    // Seventeen items: index 0 is All, and index n is MIDI channel n.
    juce::StringArray channels { "All" };

    for (int channel = 1; channel <= 16; ++channel)
        channels.add (juce::String (channel));

    return {
        { channels, "Layer A MIDI Channel", "LayerAMidiChannel" },
        { channels, "Layer B MIDI Channel", "LayerBMidiChannel" },
        { { "Off", "On" }, "Allow tail-off on host transport stop", "AllowTailOffOnTransportStop" },
        { { "100%", "110%", "120%", "130%", "140%", "150%" }, "Patch browser font scale", PatchBrowserSettings::fontSize.toString() },
        { { "1", "2", "3", "4", "5" }, "Parameter display timer (seconds)", "ParameterDisplayTimerLength" },
        { { "Low", "Medium", "High" }, "Mod wheel LFO sensitivity", "modWheelSensitivity" },
        { { "Lyrn IV (C1-C5)", "Classic Lyrn (C2-C6)" }, "Keyboard MIDI Range", "KeyboardMIDIRange" },
    };
}

void PluginGUIContainer::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Does nothing while the button has no click action, as before initialiseFrameComponent.
    if (auto& action = frame.getHeader().getSettingsButton().onClick)
        action();
}
