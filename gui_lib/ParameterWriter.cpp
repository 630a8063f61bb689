/*
 * Turns a control's values, given in the parameter's own units, into normalised host writes
 * wrapped in change gestures and undo transactions. set and setAsCompleteGesture both normalise
 * the value, drop unchanged or blocked values through sends, and open gestures through
 * beginGesture. The dragging and gestureOpen flags, moved by beginDrag and endDrag, decide whether
 * a gesture stays open after the call; endDrag or the destructor closes it.
 */
#include "gui_lib/ParameterWriter.h"

#include "core/ProcessorParameterBase.h"

namespace corvane::gui
{
ParameterWriter::ParameterWriter (juce::RangedAudioParameter& parameterToWrite, juce::UndoManager* undo)
    : parameter (parameterToWrite), undoManager (undo)
{
}

ParameterWriter::~ParameterWriter()
{
    // Without this, a host would see a begin with no matching end when the writer goes mid-drag.
    if (gestureOpen)
        parameter.endChangeGesture();
}

bool ParameterWriter::isBlocked (const juce::RangedAudioParameter& p)
{
    // Only parameters derived from ProcessorParameterBase can be blocked; any other
    // RangedAudioParameter counts as never blocked.
    const auto* blockable = dynamic_cast<const ProcessorParameterBase*> (&p);
    return blockable != nullptr && blockable->isBlocked();
}

float ParameterWriter::currentValue (const juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange();
    // getValue is clamped to 0..1 before conversion, so an out-of-range normalised value still
    // maps inside the range before snapping.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.getValue())));
}

bool ParameterWriter::sends (float normalised) const
{
    // A blocked parameter keeps its value: a host recording automation must
    // not record one it does not hold.
    return parameter.getValue() != normalised && ! isBlocked (parameter);
}

void ParameterWriter::beginGesture()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
}

void ParameterWriter::beginDrag (bool gestureAtOnce)
{
    dragging = true;

    if (gestureAtOnce && ! gestureOpen && ! isBlocked (parameter))
    {
        gestureOpen = true;
        beginGesture();
    }
}

void ParameterWriter::endDrag()
{
    dragging = false;

    if (gestureOpen)
    {
        gestureOpen = false;
        parameter.endChangeGesture();
    }
}

bool ParameterWriter::set (float value)
{
    if (! dragging)
        return setAsCompleteGesture (value);

    const auto normalised = parameter.convertTo0to1 (value);

    // sends compares floats exactly, so a value that normalises to the parameter's current float
    // opens no gesture.
    if (! sends (normalised))
        return false;

    if (! gestureOpen)
    {
        gestureOpen = true;
        beginGesture();
    }

    parameter.setValueNotifyingHost (normalised);
    return true;
}

bool ParameterWriter::setAsCompleteGesture (float value)
{
    const auto normalised = parameter.convertTo0to1 (value);

    if (! sends (normalised))
        return false;

    // Inside an open gesture the change simply joins it: gestures never nest.
    if (gestureOpen)
    {
        parameter.setValueNotifyingHost (normalised);
        return true;
    }

    beginGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
    return true;
}
} // namespace corvane::gui
