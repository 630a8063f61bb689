#pragma once

#include "core/AsyncAudioParameterListener.h"
#include "gui_lib/ParameterWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** Binds a toggle button to one host parameter in both directions: the
    button is on while the parameter's normalised value is 0.5 or more, and a
    click writes 1 or 0 as one complete gesture in a new undo transaction.
    Parameter changes arrive on the message thread through
    AsyncAudioParameterListener (audio-thread changes never post from there).
    While the parameter is blocked its changes are not shown, and a click it
    refuses leaves the button showing the parameter's real state.

    The owner destroys the attachment before the button. Message thread only. */
class ButtonAttachment : private juce::Button::Listener
{
public:
    ButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& button, juce::UndoManager* undoManager);
    ~ButtonAttachment() override;

    juce::RangedAudioParameter& getParameter() noexcept { return parameter; }

private:
    void buttonClicked (juce::Button*) override;

    void setValue (float value);
    void show (bool on);

    juce::Button& button;
    juce::RangedAudioParameter& parameter;
    ParameterWriter writer;
    AsyncAudioParameterListener listener;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ButtonAttachment)
};
} // namespace corvane::gui
