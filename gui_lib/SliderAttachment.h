#pragma once

#include "core/AsyncAudioParameterListener.h"
#include "gui_lib/ParameterWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** Binds a slider to one host parameter in both directions.

    The slider takes the parameter's ID as its name (its MIDI-learn and
    read-out key), the parameter's range, and a double-click return to the
    default (a modifier-click does not reset). Its own value texts stay.
    Moving it sets the parameter (ParameterWriter: one gesture per drag);
    parameter changes reach it on the message thread without notifying its
    listeners, audio-thread ones through AsyncAudioParameterListener, which
    never posts from there. While the parameter is blocked (an effect lock)
    its changes are not shown, and a move the parameter refuses puts the
    slider back on the parameter's real value.

    The owner destroys the attachment before the slider. Message thread only. */
class SliderAttachment : private juce::Slider::Listener
{
public:
    SliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider, juce::UndoManager* undoManager);
    ~SliderAttachment() override;

    /** Sets the slider from the parameter, notifying the slider's listeners asynchronously. */
    void refreshFromParameter();

    juce::RangedAudioParameter& getParameter() noexcept { return parameter; }

    /** The parameter's range for a slider: its start, end, interval and skew,
        converting through the parameter's own range. */
    static juce::NormalisableRange<double> makeSliderRange (const juce::RangedAudioParameter& parameter);

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** Shows a value of the parameter, unless the parameter is blocked. */
    void setValue (float value);
    void show (double value);

    juce::Slider& slider;
    juce::RangedAudioParameter& parameter;
    ParameterWriter writer;
    AsyncAudioParameterListener listener;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (SliderAttachment)
};
} // namespace corvane::gui
