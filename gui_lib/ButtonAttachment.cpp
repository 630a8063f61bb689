/*
 * Keeps a toggle button and a parameter in step. Parameter changes arrive through the listener and
 * are shown with button callbacks muted. Clicks are written through the ParameterWriter as one
 * complete gesture.
 */
#include "gui_lib/ButtonAttachment.h"

namespace corvane::gui
{
ButtonAttachment::ButtonAttachment (juce::RangedAudioParameter& parameterToUse, juce::Button& buttonToUse, juce::UndoManager* undo)
    : button (buttonToUse), parameter (parameterToUse), writer (parameterToUse, undo)
{
    show (parameter.getValue() >= 0.5f);
    listener.attach (parameter, [this] (float value) { setValue (value); });
    button.addListener (this);
}

ButtonAttachment::~ButtonAttachment()
{
    button.removeListener (this);
}

void ButtonAttachment::show (bool on)
{
    // The setter holds ignoreCallbacks true only for this call, so any button callback raised by
    // this toggle change is dropped by buttonClicked.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    button.setToggleState (on, juce::dontSendNotification);
}

void ButtonAttachment::setValue (float value)
{
    if (! ParameterWriter::isBlocked (parameter))
        show (parameter.convertTo0to1 (value) >= 0.5f);
}

void ButtonAttachment::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;

    writer.setAsCompleteGesture (parameter.convertFrom0to1 (button.getToggleState() ? 1.0f : 0.0f));

    // A blocked parameter keeps its old value, so the button is reset to show that real state
    // instead of the clicked one.
    if (ParameterWriter::isBlocked (parameter))
        show (parameter.getValue() >= 0.5f);
}
} // namespace corvane::gui
