#include "editor/PluginGUIContainer.h"

#include "core/Lyrn2AudioProcessor.h"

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
    processor.getBankManager().removeListener (&frame.getHeader());
}

void PluginGUIContainer::initialiseFrameComponent()
{
    auto& header = frame.getHeader();
    header.setSettingsTree (processor.getPerInstanceSettings());
    header.setPatchBrowser (gui.getPatchBrowser());

    const int fontSize = juce::jlimit (0, 5, (int) userSettings->getProperty ("upbFontSize", 0));
    gui.getPatchBrowser().setFontScale ((float) fontSize * 0.1f + 1.0f);

    header.getSettingsButton().onClick = [this] { showSettingsWindow(); };
    header.setPatchManager (processor.getPatchManager());
    processor.getBankManager().addListener (&header);

    auto& footer = frame.getFooter();
    footer.setPerInstanceSettingsTree (processor.getPerInstanceSettings());
    footer.setMidiCCManager (processor.getMidiCCManager());

    addAndMakeVisible (frame);
}

void PluginGUIContainer::resized()
{
    frame.setBounds (getLocalBounds());

    const int frameHeight = frame.getHeight();
    const int header = juce::jmin (frameHeight, frame.getHeaderHeight());
    const int footer = frame.getFooterHeight();
    gui.setBounds (0, header, frame.getWidth(), (frameHeight - header) - juce::jmin (frameHeight - header, footer));
}

void PluginGUIContainer::showSettingsWindow()
{
    if (settingsWindow != nullptr && settingsWindow->isVisible())
    {
        settingsWindow->setVisible (false);
        return;
    }

    // The dialogue listing createSettingsList() comes with the settings
    // dialogue; until then the button only closes a window left open.
    settingsWindow.reset();
}

std::vector<PluginGUIContainer::SettingsRow> PluginGUIContainer::createSettingsList()
{
    juce::StringArray channels { "All" };

    for (int channel = 1; channel <= 16; ++channel)
        channels.add (juce::String (channel));

    return {
        { channels, "Layer A MIDI Channel", "LayerAMidiChannel" },
        { channels, "Layer B MIDI Channel", "LayerBMidiChannel" },
        { { "Off", "On" }, "Allow tail-off on host transport stop", "AllowTailOffOnTransportStop" },
        { { "100%", "110%", "120%", "130%", "140%", "150%" }, "Patch browser font scale", "upbFontSize" },
        { { "1", "2", "3", "4", "5" }, "Parameter display timer (seconds)", "ParameterDisplayTimerLength" },
        { { "Low", "Medium", "High" }, "Mod wheel LFO sensitivity", "modWheelSensitivity" },
        { { "Lyrn IV (C1-C5)", "Classic Lyrn (C2-C6)" }, "Keyboard MIDI Range", "KeyboardMIDIRange" },
    };
}

void PluginGUIContainer::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto& action = frame.getHeader().getSettingsButton().onClick)
        action();
}
