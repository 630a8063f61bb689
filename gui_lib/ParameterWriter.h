#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::gui
{
/** Writes one host parameter on behalf of a control, with the host gestures
    and undo transactions that go with it:
    - outside a drag, every change is a complete gesture in a new transaction;
    - within a drag, the gesture (and its transaction) begins at the first
      change and ends with the drag, so a click that changes nothing starts
      nothing; or, asked for, at once when the drag begins, so the host hears
      a press that moves nothing too (touch automation holds the parameter
      while its control is held);
    - a value whose normalised form equals the parameter's starts nothing;
    - a blocked parameter (an effect lock) refuses every value: the host is
      sent neither a gesture nor the attempted value.
    A gesture still open when the writer goes is ended. Message thread only. */
class ParameterWriter
{
public:
    ParameterWriter (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager);
    ~ParameterWriter();

    /** A drag begins; with gestureAtOnce its gesture begins now rather than at the first change. */
    void beginDrag (bool gestureAtOnce = false);
    void endDrag();

    /** Sets the value (in the parameter's own units); true when it differed
        from the parameter's and was sent (never for a blocked parameter). */
    bool set (float value);

    /** As set, but a complete gesture even during a drag (it joins a gesture already open). */
    bool setAsCompleteGesture (float value);

    /** True when the parameter is one of ours and blocked (an effect lock). */
    static bool isBlocked (const juce::RangedAudioParameter& parameter);

    /** The parameter's value in its own units, snapped to a legal value. */
    static float currentValue (const juce::RangedAudioParameter& parameter);

    bool isDragging() const noexcept { return dragging; }
    bool isGestureOpen() const noexcept { return gestureOpen; }
    juce::RangedAudioParameter& getParameter() noexcept { return parameter; }

private:
    bool sends (float normalised) const;
    void beginGesture();

    juce::RangedAudioParameter& parameter;
    juce::UndoManager* const undoManager;
    bool dragging = false;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE (ParameterWriter)
};
} // namespace corvane::gui
