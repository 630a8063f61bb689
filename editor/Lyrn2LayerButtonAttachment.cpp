/*
 * Drives a toggle button from the layer parameters. The constructor shows the state of the shown
 * parameter (layer A's when there is none) and the mode's tick colour before it starts listening.
 * A click goes to the model, which may refuse it. A normalised value of 0.5 or more counts as on,
 * and shownState keeps the last state put on the button so that a refused or blocked click can be
 * undone.
 */
#include "editor/Lyrn2LayerButtonAttachment.h"

Lyrn2LayerButtonAttachment::Lyrn2LayerButtonAttachment (std::unique_ptr<LayerEditModel> modelToUse, juce::Button& buttonToUse,
                                                        juce::ValueTree perInstanceSettings)
    : Lyrn2LayerAttachmentBase (std::move (modelToUse), std::move (perInstanceSettings)), button (buttonToUse)
{
    auto& a = model->getParameter (0);
    button.setName (a.getParameterID());

    const auto* shown = model->getShownParameter();
    show ((shown != nullptr ? *shown : a).getValue() >= 0.5f);
    showMode();

    startListening();
    button.addListener (this);
}

Lyrn2LayerButtonAttachment::~Lyrn2LayerButtonAttachment()
{
    button.removeListener (this);
}

juce::Colour Lyrn2LayerButtonAttachment::tickColourFor (int mode)
{
    static const juce::Colour colours[] = { juce::Colour (0xff0000ff), juce::Colour (0xff008000),
                                            juce::Colour (0xffffff00), juce::Colour (0xffffa500) };
    // Only modes the model accepts as edit modes index the table; any other mode gets a default
    // Colour.
    return LayerEditModel::isEditMode (mode) ? colours[mode] : juce::Colour();
}

void Lyrn2LayerButtonAttachment::show (bool on)
{
    // While the state is set, ignoreCallbacks is raised so that buttonClicked does not take this
    // change for a user click.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    button.setToggleState (on, juce::dontSendNotification);
    shownState = on;
}

void Lyrn2LayerButtonAttachment::showValue (juce::RangedAudioParameter& parameter, float value)
{
    show (parameter.convertTo0to1 (value) >= 0.5f);
}

void Lyrn2LayerButtonAttachment::showMode()
{
    if (auto* shown = model->getShownParameter())
    {
        show (shown->getValue() >= 0.5f);
        button.setColour (juce::ToggleButton::tickColourId, tickColourFor (model->getEditMode()));
    }
}

void Lyrn2LayerButtonAttachment::editModeChanged()
{
    showMode();
    button.sendLookAndFeelChange();
}

void Lyrn2LayerButtonAttachment::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;

    // When the model refuses the click, the button goes back to the state it showed before.
    if (! model->click (button.getToggleState()))
    {
        show (shownState);
        return;
    }

    auto* shown = model->getShownParameter();

    // A blocked shown parameter keeps its value, so the button takes its state from that value;
    // otherwise the new state becomes the one to restore to.
    if (shown != nullptr && corvane::gui::ParameterWriter::isBlocked (*shown))
        show (shown->getValue() >= 0.5f);
    else
        shownState = button.getToggleState();
}
