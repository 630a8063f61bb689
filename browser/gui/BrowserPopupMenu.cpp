/*
 * show() ticks the chosen item in the menu and its submenus and takes the owner's look-and-feel.
 * It then hands the menu to the innermost live ScopedReplacement or opens it asynchronously at the
 * mouse. The replacements form a stack through the file-level pointer, and each one restores the
 * one before it when destroyed.
 */
#include "browser/gui/BrowserPopupMenu.h"

#include "gui_lib/MenuOwnerWatch.h"

#include <utility>

namespace
{
// Message thread only, as every menu is.
BrowserPopupMenu::ScopedReplacement* replacement = nullptr;
} // namespace

BrowserPopupMenu::ScopedReplacement::ScopedReplacement (Show showToUse)
    : show (std::move (showToUse)), previous (std::exchange (replacement, this))
{
}

BrowserPopupMenu::ScopedReplacement::~ScopedReplacement()
{
    replacement = previous;
}

void BrowserPopupMenu::show (std::function<void (int)> callback, juce::Component* component)
{
    // Items with ID 0 (separators and headers) keep their tick state; an empty menu skips the
    // iterator.
    if (tickedItemId > 0 && getNumItems() > 0)
    {
        for (juce::PopupMenu::MenuItemIterator items (*this, true); items.next();)
        {
            auto& item = items.getItem();

            if (item.itemID != 0)
                item.isTicked = item.itemID == tickedItemId;
        }
    }

    // This is set before the replacement branch, so a replacement gets the same look-and-feel a
    // real menu would use.
    setLookAndFeel (component != nullptr ? &component->getLookAndFeel() : &juce::LookAndFeel::getDefaultLookAndFeel());

    if (replacement != nullptr)
    {
        replacement->show (*this, std::move (callback));
        return;
    }

    const auto mouse = juce::Desktop::getMousePosition();
    // A 1x1 target area at the pointer makes the menu open where the mouse is.
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 })
                             .withStandardItemHeight ((int) itemHeight);

    if (component != nullptr)
        MenuOwnerWatch::showMenuAsync (*this, options, *component, std::move (callback));
    else
        showMenuAsync (options, std::move (callback));
}

std::function<void()> BrowserPopupMenu::guardedAction (juce::Component& owner, std::function<void()> action)
{
    // The SafePointer turns null once owner is deleted, so the action is skipped rather than run
    // on a dead component.
    return [owner = juce::Component::SafePointer<juce::Component> (&owner), action = std::move (action)]
    {
        if (owner != nullptr && action != nullptr)
            action();
    };
}
