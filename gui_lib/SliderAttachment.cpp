/*
 * Keeps a slider and one parameter in step. The constructor gives the slider the parameter's
 * range, name, default and current value, then listens both ways. Parameter values arrive through
 * setValue and are put on the slider by show, which raises ignoreCallbacks so they are not written
 * back. User moves reach the writer through sliderValueChanged, and the drag callbacks mark where
 * each gesture begins and ends.
 */
#include "gui_lib/SliderAttachment.h"

namespace corvane::gui
{
juce::NormalisableRange<double> SliderAttachment::makeSliderRange (const juce::RangedAudioParameter& parameter)
{
    auto range = parameter.getNormalisableRange();

    // Each conversion works on a copy of the parameter's range with the
    // slider's current ends, as JUCE's own slider attachment does.
    auto from0to1 = [range] (double start, double end, double normalised) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertFrom0to1 ((float) normalised);
    };
    auto to0to1 = [range] (double start, double end, double value) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertTo0to1 ((float) value);
    };
    auto snap = [range] (double start, double end, double value) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.snapToLegalValue ((float) value);
    };

    // The lambdas do every conversion; interval and skew are copied so the range still reports
    // them to code that reads those fields.
    juce::NormalisableRange<double> result { (double) range.start, (double) range.end,
                                             std::move (from0to1), std::move (to0to1), std::move (snap) };
    result.interval = range.interval;
    result.skew = range.skew;
    result.symmetricSkew = range.symmetricSkew;
    return result;
}

SliderAttachment::SliderAttachment (juce::RangedAudioParameter& parameterToUse, juce::Slider& sliderToUse, juce::UndoManager* undo)
    : slider (sliderToUse), parameter (parameterToUse), writer (parameterToUse, undo)
{
    slider.setName (parameter.getParameterID());
    slider.setNormalisableRange (makeSliderRange (parameter));
    // getDefaultValue is normalised, so it is converted to the slider's units. With noModifiers,
    // only a plain double-click resets.
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()), juce::ModifierKeys::noModifiers);
    // show, not setValue, so the starting value is displayed without any callback writing it to
    // the parameter.
    show (parameter.convertFrom0to1 (parameter.getValue()));

    listener.attach (parameter, [this] (float value) { setValue (value); });
    slider.addListener (this);
}

SliderAttachment::~SliderAttachment()
{
    // Removed here so the slider cannot call into this object once it is gone.
    slider.removeListener (this);
}

void SliderAttachment::show (double value)
{
    // The setter puts ignoreCallbacks back to its earlier value on return, so any slider callback
    // during this set is ignored.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    slider.setValue (value, juce::dontSendNotification);
}

void SliderAttachment::setValue (float value)
{
    if (! ParameterWriter::isBlocked (parameter))
        show (value);
}

void SliderAttachment::refreshFromParameter()
{
    // Unlike show, this notifies later, so sliderValueChanged runs and passes the value to the
    // writer.
    slider.setValue (ParameterWriter::currentValue (parameter), juce::sendNotificationAsync);
}

void SliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (ignoreCallbacks)
        return;

    writer.set ((float) slider.getValue());

    // A blocked parameter keeps its value: so does the slider.
    if (ParameterWriter::isBlocked (parameter))
        show (ParameterWriter::currentValue (parameter));
}

void SliderAttachment::sliderDragStarted (juce::Slider*)
{
    // Begin and end bracket the writes of one drag as a single gesture.
    writer.beginDrag();
}

void SliderAttachment::sliderDragEnded (juce::Slider*)
{
    writer.endDrag();
}
} // namespace corvane::gui
