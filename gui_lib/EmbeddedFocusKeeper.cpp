#include "gui_lib/EmbeddedFocusKeeper.h"

namespace corvane::gui
{
EmbeddedFocusKeeper::EmbeddedFocusKeeper (juce::Component& ownerToWatch)
    : owner (ownerToWatch)
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.addGlobalMouseListener (this);
    desktop.addFocusChangeListener (this);
}

EmbeddedFocusKeeper::~EmbeddedFocusKeeper()
{
    auto& desktop = juce::Desktop::getInstance();
    desktop.removeFocusChangeListener (this);
    desktop.removeGlobalMouseListener (this);
}

void EmbeddedFocusKeeper::reset()
{
    displaced = nullptr;
    chosen = nullptr;
}

void EmbeddedFocusKeeper::noteNewOwner (juce::Component* focused)
{
    if (displaced == nullptr || ! holds (focused))
        return;

    // The remembered one itself took it: nothing is pending any more.
    if (focused == displaced.getComponent())
        reset();
    else
        chosen = focused;
}

void EmbeddedFocusKeeper::ownerFocusChanged()
{
    if (owner.hasKeyboardFocus (true))
    {
        noteNewOwner (juce::Component::getCurrentlyFocusedComponent());
        return;
    }

    // Left for another window of ours or by unfocusing: the window still has
    // the X focus and will not restore anything.
    auto* peer = owner.getPeer();

    if (peer == nullptr || peer->isFocused())
    {
        reset();
        return;
    }

    auto* remembered = peer->getLastFocusedSubcomponent();
    displaced = holds (remembered) ? remembered : nullptr;
    chosen = nullptr;
}

void EmbeddedFocusKeeper::mouseDown (const juce::MouseEvent& e)
{
    // Heard after the click has moved the focus: what has it now is the user's choice.
    if (e.eventComponent != nullptr && e.eventComponent->getTopLevelComponent() == owner.getTopLevelComponent())
        noteNewOwner (juce::Component::getCurrentlyFocusedComponent());
}

void EmbeddedFocusKeeper::globalFocusChanged (juce::Component* focused)
{
    if (displaced == nullptr)
        return;

    if (focused != displaced.getComponent())
    {
        noteNewOwner (focused);
        return;
    }

    // The focus-in restored the older owner over the newer choice.
    auto target = chosen;
    reset();

    if (target == nullptr || ! target->isShowing() || ! target->getWantsKeyboardFocus() || ! target->isEnabled())
        return;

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
