#pragma once

#include "editor/Lyrn2LayerAttachmentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Binds one toggle button to the layer A and layer B parameters of one
    index of the layer table, following "EDIT_MODE" as the layer slider's
    attachment does (offset mode acts as link). A click writes on (1) or off
    (0) as one complete gesture per layer, each an undo step of its own. The
    button is named after the A parameter, shows the shown layer's value (on
    from 0.5) and takes a tick colour per mode; a click in a mode that writes
    nothing is undone on screen. Message thread only; the control owns it. */
class Lyrn2LayerButtonAttachment : public Lyrn2LayerAttachmentBase,
                                   private juce::Button::Listener
{
public:
    Lyrn2LayerButtonAttachment (std::unique_ptr<LayerEditModel> model, juce::Button& button, juce::ValueTree perInstanceSettings);
    ~Lyrn2LayerButtonAttachment() override;

    /** The tick colour of each edit mode. */
    static juce::Colour tickColourFor (int mode);

private:
    void buttonClicked (juce::Button*) override;
    void showValue (juce::RangedAudioParameter& parameter, float value) override;
    void editModeChanged() override;
    void showMode();
    void show (bool on);

    juce::Button& button;
    bool shownState = false;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2LayerButtonAttachment)
};
