/*
 * Lays out a layer's LFO controls and keeps the rate knob's synced flag in step with the edited
 * layer's sync parameter. One listener per layer's sync parameter sets the flag when that
 * parameter changes. An edit-mode change in the per-instance tree re-reads the edited layer's sync
 * value. While the flag is set, the knob's snapValue snaps to the sixteen table rates.
 */
#include "editor/Lyrn2_LFO_Panel.h"

#include "core/LayerParameterIDs.h"
#include "editor/InstanceSettingsKeys.h"
#include "editor/SyncedRateIndex.h"

Lyrn2_LFO_Panel::Lyrn2_LFO_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                  juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      rate (*this, parameters, perInstance, LayerParam::LFORate),
      amount (*this, parameters, perInstance, LayerParam::LFOAmount),
      fadeIn (*this, parameters, perInstance, LayerParam::LFOFadeIn),
      smooth (*this, parameters, perInstance, LayerParam::LFOSmooth),
      target (*this, parameters, perInstance),
      shape (*this, parameters, perInstance),
      sync (*this, parameters, perInstance)
{
    perInstanceSettings.addListener (this);

    for (int layer = 0; layer < 2; ++layer)
        initialiseLfoSyncListener (rate, layer, syncListeners[(size_t) layer]);
}

Lyrn2_LFO_Panel::~Lyrn2_LFO_Panel()
{
    perInstanceSettings.removeListener (this);
}

void Lyrn2_LFO_Panel::initialiseLfoSyncListener (SyncedKnob& knob, int layer, corvane::AsyncAudioParameterListener& listener)
{
    auto* parameter = parameterTree.getParameter (layerParameterIDs[layer][LayerParam::LFOSync]);
    jassert (parameter != nullptr);

    if (parameter == nullptr)
        return;

    // A change counts only when the knob's edit mode is this layer, 2 or 3; with no attachment the
    // mode is 0, so only layer A's changes count.
    listener.attach (*parameter, [&knob, layer] (float value)
    {
        const auto* attachment = knob.getAttachment();
        const auto mode = attachment != nullptr ? attachment->getEditMode() : 0;

        // In link and offset mode the last changed sync parameter wins.
        if (mode == layer || mode == 2 || mode == 3)
            knob.synced = value != 0.0f;
    });
}

double Lyrn2_LFO_Panel::SyncedKnob::snapValue (double attemptedValue, DragMode)
{
    return synced ? (double) syncedRate (attemptedValue) : attemptedValue;
}

float Lyrn2_LFO_Panel::SyncedKnob::syncedRate (double attemptedValue) noexcept
{
    // Maps the table's ends, 0.125 and 10.0, onto indices 0 to 15: 10.0 gives 9.875 * 15 / 9.875 =
    // 15, and 0.125 gives 0.
    return syncedRates[(size_t) SyncedRateIndex::of ((attemptedValue - 0.125) * 15.0 / 9.875, (int) syncedRates.size())];
}

void Lyrn2_LFO_Panel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != InstanceSettingsKeys::editMode)
        return;

    // A missing property comes back as the string default and is taken as mode 0. As in the range
    // slider, only mode 1 reads layer B's sync parameter.
    const auto& mode = tree.getProperty (InstanceSettingsKeys::editMode, "Error");
    const auto layer = (mode.isString() ? 0 : (int) mode) == 1 ? 1 : 0;
    const auto* parameter = parameterTree.getParameter (layerParameterIDs[layer][LayerParam::LFOSync]);
    rate.synced = parameter != nullptr && parameter->getValue() != 0.0f;
}

void Lyrn2_LFO_Panel::setScaleTransform (juce::AffineTransform t)
{
    // For a pure scale, mat10 and mat12 are zero, so the height is 50 times the vertical scale:
    // 1.5 gives 75.
    target.popupItemHeight = 50.0f * (t.mat10 + t.mat11) + t.mat12;
}

void Lyrn2_LFO_Panel::resized()
{
    target.setBounds (getBoxInGUI (LayoutBoxes::get ("LFO.Target")));
    shape.setBounds (getBoxInGUI (LayoutBoxes::get ("LFO.Shape")));
    smooth.setBounds (getBoxInGUI (LayoutBoxes::get ("LFO.Smooth")));
    fadeIn.setBounds (getBoxInGUI (LayoutBoxes::get ("LFO.FadeIn")));
    sync.setBounds (getBoxInGUI (LayoutBoxes::get ("LFO.Sync")));
    rate.setBounds (getBoxInGUI (LayoutBoxes::get ("LFO.Rate")));
    amount.setBounds (getBoxInGUI (LayoutBoxes::get ("LFO.Amount")));
}
