#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane
{
/** The undo manager to record an edit with on the calling thread. An undo
    manager belongs to the message thread: an edit made on another thread (a
    host building or restoring an instance on a thread of its own) is made
    without one rather than racing the message thread's own records. Without
    any message manager there is only one thread, and undo is kept. */
juce::UndoManager* undoOnThisThread (juce::UndoManager* undo) noexcept;
} // namespace corvane
