#pragma once

#include "editor/Lyrn2LayerAttachmentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Binds one slider to the layer A and layer B parameters of one index of
    the layer table, following the per-instance "EDIT_MODE" (LayerEditModel
    holds the rules). The slider is named after the A parameter and takes its
    range and default; it shows the shown layer's changes without notifying
    its listeners. Every "EDIT_MODE" change shows that layer's value and sends
    the slider a look-and-feel change, on which the control reloads its strip.
    A move in a mode that writes nothing puts the slider back.

    The control owns the attachment and destroys it first. Message thread only. */
class Lyrn2LayerSliderAttachment : public Lyrn2LayerAttachmentBase,
                                   private juce::Slider::Listener
{
public:
    Lyrn2LayerSliderAttachment (std::unique_ptr<LayerEditModel> model, juce::Slider& slider, juce::ValueTree perInstanceSettings);
    ~Lyrn2LayerSliderAttachment() override;

    /** Begin and end the gestures of a press, for controls that step on a click. */
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

private:
    void sliderValueChanged (juce::Slider*) override;
    void showValue (juce::RangedAudioParameter& parameter, float value) override;
    void editModeChanged() override;
    void show (double value);

    juce::Slider& slider;
    double shownValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2LayerSliderAttachment)
};
