/*
 * Implements the read-out's paths into showValue. parameterChanged and showSliderValue go through
 * deliver, which stores the pair in the Latest atomics. deliver then either shows the pair at once
 * on the message thread or raises the polled update; showCurrentValue stores the pair and shows it
 * directly. The busy flag, set by BusyScope around the display's own label writes, makes changes
 * arriving meanwhile be ignored. The value label's editor callbacks stop and restart the owner's
 * hold timer.
 */
#include "gui_lib/Parameter_Display.h"

#include "core/AudioThread.h"
#include "core/ProcessorParameterBase.h"

namespace corvane::gui
{
Parameter_Display::ParamValueLabel::ParamValueLabel (Parameter_Display& ownerToUse) : owner (ownerToUse) {}

void Parameter_Display::ParamValueLabel::textWasEdited()
{
    if (onEdit)
        onEdit();

    // Showing the result restarted the hold; an edit holds editHoldMs.
    owner.startTimer (editHoldMs);
}

void Parameter_Display::ParamValueLabel::editorShown (juce::TextEditor*)
{
    // While the editor is open no hold expires, so the subclass's timerCallback cannot return the
    // display to rest while the user is typing.
    owner.stopTimer();
}

void Parameter_Display::ParamValueLabel::editorAboutToBeHidden (juce::TextEditor*)
{
    owner.startTimer (editHoldMs);
}

//==============================================================================
Parameter_Display::Parameter_Display (juce::AudioProcessorValueTreeState& treeToUse)
    : tree (treeToUse),
      labelFont (juce::LookAndFeel::getDefaultLookAndFeel().getLabelFont (nameLabel)),
      valueLabel (*this)
{
    addAndMakeVisible (nameLabel);

    // One click edits; leaving the field keeps what was typed.
    valueLabel.setEditable (true, false, false);
    valueLabel.setJustificationType (juce::Justification::right);
    addChildComponent (valueLabel);
}

Parameter_Display::~Parameter_Display()
{
    stopTimer();
}

void Parameter_Display::setDefaultText (const juce::String& text)
{
    const BusyScope scope (busy);
    restingText = text;
    shownParameter = nullptr;
    nameLabel.setText (text, juce::dontSendNotification);
    valueLabel.setText ({}, juce::dontSendNotification);
    valueLabel.setVisible (false);
}

void Parameter_Display::showSliderValue (juce::Slider& slider)
{
    // Not parameterChanged: a click reports the control's real value, which
    // is worth showing for a locked parameter too.
    if (auto* parameter = tree.getParameter (slider.getName()); parameter != nullptr && ! busy.load())
        deliver (*parameter, slider.getValue());
}

void Parameter_Display::store (juce::RangedAudioParameter& parameter, double value) noexcept
{
    // Each store overwrites the last, so only the latest pair survives until the next update.
    latest->parameter.exchange (&parameter);
    latest->value.exchange (value);
}

void Parameter_Display::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (busy.load())
        return;

    auto* parameter = tree.getParameter (parameterID);

    if (parameter == nullptr)
        return;

    if (auto* blockable = dynamic_cast<corvane::ProcessorParameterBase*> (parameter); blockable != nullptr && blockable->isBlocked())
        return;

    deliver (*parameter, newValue);
}

void Parameter_Display::deliver (juce::RangedAudioParameter& parameter, double value)
{
    store (parameter, value);

    // Without a lock: JUCE's own test locks a mutex, and this runs on the
    // audio thread for every automated or learned parameter.
    const bool onMessageThread = ! AudioThread::isCurrent() && juce::Thread::getCurrentThreadId() == messageThread;
    // Deferring during undo or redo lets the undone operation set busy or drop the pending pair
    // before the next tick would show it.
    const bool inUndo = onMessageThread && tree.undoManager != nullptr && tree.undoManager->isPerformingUndoRedo();

    if (onMessageThread && ! inUndo)
    {
        // Cancelling first keeps a pair already pending from being shown a second time on the next
        // tick.
        update.cancel();
        handleAsyncUpdate();
    }
    else
    {
        update.trigger();
    }
}

void Parameter_Display::showCurrentValue (juce::RangedAudioParameter& parameter)
{
    // getValue is normalised, so it is converted back to the parameter's units before getValueText
    // snaps and normalises it again.
    store (parameter, parameter.convertFrom0to1 (parameter.getValue()));
    handleAsyncUpdate();
}

juce::String Parameter_Display::getValueText (juce::RangedAudioParameter& parameter, double value)
{
    const auto& range = parameter.getNormalisableRange();
    // Example: for a range 0..10 with interval 1, 3.4 snaps to 3 and normalises to 0.3 before
    // getText formats it in at most maxValueLength characters.
    const auto normalised = range.convertTo0to1 (range.snapToLegalValue ((float) value));
    return parameter.getText (normalised, maxValueLength);
}

void Parameter_Display::showValue (juce::RangedAudioParameter& parameter, const juce::String& valueText, int holdMs)
{
    // What is typed belongs to the parameter the editor was opened on.
    if (valueLabel.isBeingEdited())
        return;

    // busy stays set while the labels change, so parameterChanged and showSliderValue ignore any
    // change arriving meanwhile.
    const BusyScope scope (busy);
    shownParameter = &parameter;
    nameLabel.setText (parameter.getName (maxNameLength) + ": ", juce::dontSendNotification);
    valueLabel.setVisible (true);
    valueLabel.setText (valueText, juce::dontSendNotification);
    startTimer (holdMs);
}

void Parameter_Display::handleAsyncUpdate()
{
    if (auto* parameter = latest->parameter.load())
        showValue (*parameter, getValueText (*parameter, latest->value.load()), editHoldMs);
}

void Parameter_Display::resized()
{
    // The name takes 70 % of the width and the value the rest; at width 200 that is 140 and 60.
    const int n = juce::jmin (getWidth(), (int) (getWidth() * 0.7));
    nameLabel.setBounds (0, 0, n, getHeight());
    valueLabel.setBounds (n, 0, getWidth() - n, getHeight());

    // Font height is half the component's height, for example 14 for a 28-pixel display.
    const auto font = labelFont.withHeight ((float) getHeight() * 0.5f);
    nameLabel.setFont (font);
    valueLabel.setFont (font);
}
} // namespace corvane::gui
