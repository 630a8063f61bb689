#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** Keeps the keyboard focus on the component the user chose last when the
    window sits inside a host's window.

    On X11 a click into an embedded window first lets the window manager
    focus the host's top-level window (an ancestor of ours): JUCE hears that
    as a loss of focus and remembers the component that had it. The click
    itself then gives the focus to the clicked component and moves the X
    focus back into our window; when that focus-in arrives, JUCE hands the
    focus back to the component it remembered, without telling the clicked
    one. A text field clicked so shows no caret and its keys go elsewhere.

    The owner reports each change of the focus below it
    (`ownerFocusChanged`, from `focusOfChildComponentChanged`); clicks are
    heard as the desktop's mouse-downs. When the focus comes back to the
    remembered component although another one took it since the loss, that
    newer one gets it back. Message thread. */
class EmbeddedFocusKeeper : private juce::MouseListener,
                            private juce::FocusChangeListener
{
public:
    explicit EmbeddedFocusKeeper (juce::Component& owner);
    ~EmbeddedFocusKeeper() override;

    /** From the owner's `focusOfChildComponentChanged`. */
    void ownerFocusChanged();

    /** The component the window will hand the focus back to (for tests). */
    juce::Component* getDisplaced() const noexcept { return displaced.getComponent(); }

private:
    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focused) override;

    bool holds (const juce::Component* c) const { return c != nullptr && (c == &owner || owner.isParentOf (c)); }
    void noteNewOwner (juce::Component* focused);
    void reset();

    juce::Component& owner;
    // What the window's focus-in will restore, and what took the focus after the loss.
    juce::Component::SafePointer<juce::Component> displaced, chosen;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedFocusKeeper)
};
} // namespace corvane::gui
