/*
 * Ties one slider to a layer edit model. The constructor gives the slider the A parameter's name,
 * range and default, and shows a value before any listener is added. A user's move goes to
 * model->move. If the move is refused, the slider goes back to shownValue. If the shown parameter
 * is blocked, the slider takes the parameter's current value. Otherwise the new position becomes
 * shownValue. Parameter changes and edit-mode changes both go through show, which sets the slider
 * silently. Drag start and end bracket the model's gesture.
 */
#include "editor/Lyrn2LayerSliderAttachment.h"

#include "gui_lib/SliderAttachment.h"

Lyrn2LayerSliderAttachment::Lyrn2LayerSliderAttachment (std::unique_ptr<LayerEditModel> modelToUse, juce::Slider& sliderToUse,
                                                        juce::ValueTree perInstanceSettings)
    : Lyrn2LayerAttachmentBase (std::move (modelToUse), std::move (perInstanceSettings)), slider (sliderToUse)
{
    auto& a = model->getParameter (0);
    slider.setName (a.getParameterID());
    slider.setNormalisableRange (corvane::gui::SliderAttachment::makeSliderRange (a));
    slider.setDoubleClickReturnValue (true, a.convertFrom0to1 (a.getDefaultValue()), juce::ModifierKeys::noModifiers);

    // Layer A's value until a valid mode says otherwise.
    const auto* shown = model->getShownParameter();
    show (corvane::gui::ParameterWriter::currentValue (shown != nullptr ? *shown : a));

    startListening();
    slider.addListener (this);
}

Lyrn2LayerSliderAttachment::~Lyrn2LayerSliderAttachment()
{
    slider.removeListener (this);
}

void Lyrn2LayerSliderAttachment::show (double value)
{
    // sliderValueChanged returns early while this flag is set, so a value shown here is never
    // written back to the model; the setter restores the old flag on exit.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    slider.setValue (value, juce::dontSendNotification);
    // Read back from the slider so shownValue holds the value after the slider's own range
    // limiting, not the raw argument.
    shownValue = slider.getValue();
}

void Lyrn2LayerSliderAttachment::showValue (juce::RangedAudioParameter&, float value)
{
    show (value);
}

void Lyrn2LayerSliderAttachment::editModeChanged()
{
    if (auto* shown = model->getShownParameter())
        show (shown->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, shown->getValue())));

    // Sent even when no layer is shown, so the control reloads its strip on every mode change.
    slider.sendLookAndFeelChange();
}

void Lyrn2LayerSliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (ignoreCallbacks)
        return;

    if (! model->move ((float) slider.getValue()))
    {
        // A mode that writes nothing shows nothing new either.
        show (shownValue);
        return;
    }

    auto* shown = model->getShownParameter();

    if (shown != nullptr && corvane::gui::ParameterWriter::isBlocked (*shown))
        show (corvane::gui::ParameterWriter::currentValue (*shown));
    else
        shownValue = slider.getValue();
}

void Lyrn2LayerSliderAttachment::sliderDragStarted (juce::Slider*)
{
    model->beginDrag();
}

void Lyrn2LayerSliderAttachment::sliderDragEnded (juce::Slider*)
{
    model->endDrag();
}
