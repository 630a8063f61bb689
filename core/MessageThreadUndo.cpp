/*
 * Returns the undo manager only where recording with it cannot race the message thread, and null
 * otherwise.
 */
#include "core/MessageThreadUndo.h"

namespace corvane
{
juce::UndoManager* undoOnThisThread (juce::UndoManager* undo) noexcept
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (undo == nullptr || mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager())
        return undo;

    return nullptr;
}
} // namespace corvane
