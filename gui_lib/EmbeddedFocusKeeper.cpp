#include "gui_lib/EmbeddedFocusKeeper.h"

#include <utility>

namespace corvane::gui
{
EmbeddedFocusKeeper::EmbeddedFocusKeeper (juce::Component& ownerToWatch)
    : owner (ownerToWatch)
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.addGlobalMouseListener (this);
    desktop.addFocusChangeListener (this);
    owner.addKeyListener (this);
}

EmbeddedFocusKeeper::~EmbeddedFocusKeeper()
{
    owner.removeKeyListener (this);
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeFocusChangeListener (this);
    desktop.removeGlobalMouseListener (this);
}

void EmbeddedFocusKeeper::noteOwnerAfter (const juce::MouseEvent& e)
{
    // Heard after the component's own handler: the focus is where the click put it.
    if (e.eventComponent == nullptr || ! holds (e.eventComponent))
        return;

    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); holds (focused))
        newest = focused;
}

void EmbeddedFocusKeeper::mouseDown (const juce::MouseEvent& e) { noteOwnerAfter (e); }
void EmbeddedFocusKeeper::mouseUp (const juce::MouseEvent& e)   { noteOwnerAfter (e); }

bool EmbeddedFocusKeeper::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // A key that reaches the editor may move the focus (Tab): that move is the user's.
    keyMovedFocus = true;
    return false;
}

void EmbeddedFocusKeeper::globalFocusChanged (juce::Component* focused)
{
    const bool byKey = std::exchange (keyMovedFocus, false);

    if (! holds (focused))
        return;

    auto* peer = owner.getPeer();
    const bool restored = peer != nullptr && focused == peer->getLastFocusedSubcomponent();
    auto* target = newest.getComponent();

    if (! restored || byKey || target == nullptr || target == focused || ! holds (target)
        || ! target->isShowing() || ! target->isEnabled() || ! target->getWantsKeyboardFocus())
    {
        newest = focused;
        return;
    }

    // The window's focus-in handed it back to the older owner.
    if (target->isCurrentlyBlockedByAnotherModalComponent())
    {
        // A panel that went modal since (an alert) takes it instead.
        if (auto* modal = juce::Component::getCurrentlyModalComponent(); holds (modal))
            modal->grabKeyboardFocus();

        return;
    }

    target->grabKeyboardFocus();
}
} // namespace corvane::gui
