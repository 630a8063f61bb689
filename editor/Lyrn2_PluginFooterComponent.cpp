/*
 * Adapts the shared footer to this instrument. It binds the tuning slider to "MasterTune" when
 * that parameter exists, limits the tempo slider to 30–360 with an Alt double-click reset to 120,
 * and links the slider both ways with "GLOBAL_TEMPO" in the per-instance tree once
 * setPerInstanceSettingsTree is called. resized places the metronome and tempo and leaves the
 * tuning pair with empty bounds.
 */
#include "editor/Lyrn2_PluginFooterComponent.h"

namespace
{
const juce::Identifier footerTempoId ("GLOBAL_TEMPO");
}

Lyrn2_PluginFooterComponent::Lyrn2_PluginFooterComponent (juce::AudioProcessorValueTreeState& parameterTree)
    : corvane::gui::PluginFooterComponent (parameterTree)
{
    // Without "MasterTune" no attachment is made, and getTuningAttachment returns null.
    if (auto* tune = parameterTree.getParameter ("MasterTune"))
        tuningAttachment = std::make_unique<corvane::gui::SliderAttachment> (*tune, tuningSlider, parameterTree.undoManager);

    tempoSlider.setRange (minimumTempo, maximumTempo, 0.0);
    tempoSlider.setDoubleClickReturnValue (true, defaultTempo, juce::ModifierKeys::altModifier);
}

Lyrn2_PluginFooterComponent::~Lyrn2_PluginFooterComponent()
{
    settings.removeListener (&settingsListener);
}

void Lyrn2_PluginFooterComponent::setPerInstanceSettingsTree (juce::ValueTree& perInstanceSettings)
{
    // The listener is removed from the old tree first, so switching trees leaves no listener
    // behind.
    settings.removeListener (&settingsListener);
    settings = perInstanceSettings;
    settingsListener.tree = settings;
    settingsListener.propertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (property == footerTempoId)
            tempoSlider.setValue ((double) tree[property], juce::sendNotificationAsync);
    };
    settings.addListener (&settingsListener);

    tempoSlider.onValueChange = [this] { settings.setProperty (footerTempoId, (float) tempoSlider.getValue(), nullptr); };

    // Pushes the stored tempo into the slider at once, instead of waiting for the next change.
    settingsListener.sendAllPropertyChanges();
}

void Lyrn2_PluginFooterComponent::resized()
{
    const int h = getHeight();
    auto area = getLocalBounds();

    area.removeFromLeft (h / 2);
    // For example, with h = 45: a 22 px gap, a metronome box 45 wide at y 8 and 29 high, then a
    // tempo slider 90 wide at y 2 and 41 high.
    metronomeBox = area.removeFromLeft (h).withY (8).withHeight (h - 16).toFloat();
    tempoSlider.setBounds (area.removeFromLeft (2 * h).withY (2).withHeight (h - 4));

    layOutRightBlock (area.removeFromRight (juce::roundToInt (getWidth() * 0.3)));

    // Not part of this instrument's footer.
    tuningSlider.setBounds ({});
    tuningIcon.setBounds ({});
}
