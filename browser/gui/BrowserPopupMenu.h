#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A popup menu of the browser (list popups, the sort menu, the save panel's
    auto-fill): shown at the mouse with the look-and-feel of the component it
    belongs to, optionally with one item ticked. Message thread only. */
class BrowserPopupMenu : public juce::PopupMenu
{
public:
    /** Ticks the item whose ID is tickedItemId (when above 0) and unticks every
        other one, in submenus too; then shows the menu asynchronously at the
        mouse. The callback receives the chosen ID, or 0 when dismissed; the menu
        closes when component is deleted. */
    void show (std::function<void (int)> callback, juce::Component* component);

    /** An item's action that runs only while owner exists: JUCE runs a chosen
        item's action a message-loop turn after the menu has closed, when the
        owner may have gone with its editor or been reused by its list. */
    static std::function<void()> guardedAction (juce::Component& owner, std::function<void()> action);

    /** While one lives, show() hands every browser menu to it in place of
        opening it at the mouse (the GUI tests run without a display): the
        menu, ticked, and its callback. Nests. Message thread. */
    class ScopedReplacement
    {
    public:
        using Show = std::function<void (BrowserPopupMenu&, std::function<void (int)>)>;

        explicit ScopedReplacement (Show show);
        ~ScopedReplacement();

    private:
        friend class BrowserPopupMenu;

        const Show show;
        ScopedReplacement* const previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedReplacement)
    };

    /** Standard item height; owners change it with the editor's scale. */
    float itemHeight = 30.0f;
    /** The item to tick when shown; 0 leaves the ticks as they are. */
    int tickedItemId = 0;
};
