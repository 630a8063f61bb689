#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a modal panel inside a plug-in editor blocks: its own editor, and what
    JUCE blocks besides (its other windows and menus), but not the editor of
    another instance in the same host process. JUCE's modal state is one per
    process, so without this an alert in one instance would leave every other
    instance's window deaf. Message thread. */
struct EditorModality
{
    /** Whether an event for target may pass the modal component: only when
        target lies in another editor that has no modal component of its own
        above target. */
    static bool letsThrough (const juce::Component& modal, const juce::Component* target);
};
