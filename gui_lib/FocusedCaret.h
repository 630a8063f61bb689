#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text caret that blinks only while its text field has the keyboard focus.

    JUCE's caret keeps its 380 ms blink timer running in every editable text
    field once placed, focused or not, so an idle window woke a few times a
    second per field for a caret nobody sees. This one starts blinking when
    the field places it with the focus (a text field does so on focus gain
    and loss) and stops when it finds the focus gone. Message thread only. */
class FocusedCaret : public juce::CaretComponent
{
public:
    explicit FocusedCaret (juce::Component* keyFocusOwner);

    void setCaretPosition (const juce::Rectangle<int>& characterArea) override;

    bool isBlinking() const noexcept { return blink.isTimerRunning(); }

    static constexpr int blinkMs = 380;

private:
    bool shouldShow() const;
    void tick();

    struct Blink : juce::Timer
    {
        explicit Blink (FocusedCaret& c) : caret (c) {}
        void timerCallback() override { caret.tick(); }
        FocusedCaret& caret;
    };

    juce::Component* owner;
    Blink blink { *this };
};
