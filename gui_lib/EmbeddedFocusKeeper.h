#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** Keeps the keyboard focus on the component that took it last when the
    window sits inside a host's window.

    On X11 a click into an embedded window first lets the window manager
    focus the host's top-level window, an ancestor of ours: JUCE hears that
    as a loss of focus and remembers the component that had it. The click
    itself gives the focus to the clicked component (or, on its release, to
    the editor a label opens) and moves the X focus back into our window;
    when that focus-in arrives, JUCE hands the focus back to the component it
    remembered, without telling the newer one. A text field clicked so shows
    no caret and its keys go elsewhere.

    So the newest owner is noted after every mouse press and release in the
    window and at every focus change; when the focus then lands on the
    component the window remembered, without a key having moved it there,
    the newest owner gets it back. Message thread. */
class EmbeddedFocusKeeper : private juce::MouseListener,
                            private juce::FocusChangeListener,
                            private juce::KeyListener
{
public:
    explicit EmbeddedFocusKeeper (juce::Component& owner);
    ~EmbeddedFocusKeeper() override;

private:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focused) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    bool holds (const juce::Component* c) const { return c != nullptr && (c == &owner || owner.isParentOf (c)); }
    void noteOwnerAfter (const juce::MouseEvent&);

    juce::Component& owner;
    juce::Component::SafePointer<juce::Component> newest;
    bool keyMovedFocus = false;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedFocusKeeper)
};
} // namespace corvane::gui
