/*
 * Decides whether a modal component lets an event through to a target. editorOf walks each
 * component's parent chain to find the nearest enclosing AudioProcessorEditor.
 */
#include "gui_lib/EditorModality.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
const juce::AudioProcessorEditor* editorOf (const juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* editor = dynamic_cast<const juce::AudioProcessorEditor*> (c))
            return editor;

    return nullptr;
}
} // namespace

bool EditorModality::letsThrough (const juce::Component& modal, const juce::Component* target)
{
    const auto* targetEditor = editorOf (target);

    // A target outside any editor, or inside the modal's own editor, stays blocked.
    if (targetEditor == nullptr || targetEditor == editorOf (&modal))
        return false;

    // The other editor's own modal panels still hold it.
    auto& manager = *juce::ModalComponentManager::getInstance();

    for (int i = 0; i < manager.getNumModalComponents(); ++i)
    {
        const auto* other = manager.getModalComponent (i);

        // Another modal component in the target's editor blocks the event, unless it is the target
        // itself or contains the target.
        if (other != &modal && editorOf (other) == targetEditor && other != target && ! other->isParentOf (target))
            return false;
    }

    return true;
}
