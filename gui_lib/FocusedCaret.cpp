#include "gui_lib/FocusedCaret.h"

FocusedCaret::FocusedCaret (juce::Component* keyFocusOwner)
    : juce::CaretComponent (keyFocusOwner), owner (keyFocusOwner)
{
}

void FocusedCaret::setCaretPosition (const juce::Rectangle<int>& characterArea)
{
    // Not the base's: it would start JUCE's own blink timer.
    setBounds (characterArea.withWidth (2));
    setVisible (shouldShow());

    if (owner == nullptr || owner->hasKeyboardFocus (false))
        blink.startTimer (blinkMs);
    else
        blink.stopTimer();
}

bool FocusedCaret::shouldShow() const
{
    return owner == nullptr || (owner->hasKeyboardFocus (false) && ! owner->isCurrentlyBlockedByAnotherModalComponent());
}

void FocusedCaret::tick()
{
    // Focus can leave without the field placing the caret again (its window closed).
    if (owner != nullptr && ! owner->hasKeyboardFocus (false))
    {
        blink.stopTimer();
        setVisible (false);
        return;
    }

    setVisible (shouldShow() && ! isVisible());
}
