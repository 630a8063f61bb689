#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Shows a popup menu that closes when the component it belongs to is
    deleted. A menu is a window of its own: without this it stays up, modal,
    after the host closes the editor, and a click on it would run an item's
    action on a panel that is gone. Message thread only. */
struct MenuOwnerWatch
{
    /** Shows menu asynchronously with options, tied to owner. The callback
        receives the chosen ID, or 0 when the menu was dismissed or its owner
        deleted; it runs after owner may be gone, so it must check for that. */
    static void showMenuAsync (juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                               juce::Component& owner, std::function<void (int)> callback);
};
