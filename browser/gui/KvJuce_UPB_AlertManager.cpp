/*
 * Owns every alert and notification shown over one owner in `panels`, a list that each panel is
 * also given by address. adopt adds a panel as a hidden child and hooks its onFinished to
 * removeFinishedPanel, which erases a finished panel from the list. Alerts all take the alert
 * area. Notifications slide into the notification area and take their stay, fade and clock from
 * the manager's fields. The busy-alert calls look up the caller's pointer in the list before using
 * it, so a pointer to a panel that is already gone is ignored.
 */
#include "browser/gui/KvJuce_UPB_AlertManager.h"

#include <algorithm>

// The weak reference turns null if the owner's look-and-feel is deleted. getLookAndFeel then falls
// back to the default.
KvJuce_UPB_AlertManager::KvJuce_UPB_AlertManager (juce::Component* owner)
    : parent (owner),
      lookAndFeel (owner != nullptr ? &owner->getLookAndFeel() : &juce::LookAndFeel::getDefaultLookAndFeel())
{
    jassert (owner != nullptr);
}

KvJuce_UPB_AlertManager::~KvJuce_UPB_AlertManager()
{
    // Open questions go unanswered: the panels go without a callback.
    auto doomed = std::move (panels);
    panels.clear();

    // Cleared first so that no panel can call back into the manager while the manager is being
    // destroyed.
    for (auto& panel : doomed)
        panel->onFinished = nullptr;

    doomed.clear();
    parent = nullptr;
}

juce::LookAndFeel& KvJuce_UPB_AlertManager::getLookAndFeel() const
{
    return lookAndFeel != nullptr ? *lookAndFeel.get() : juce::LookAndFeel::getDefaultLookAndFeel();
}

void KvJuce_UPB_AlertManager::adopt (std::unique_ptr<KvJuce_NotificationComponent> panel)
{
    auto& lf = getLookAndFeel();

    // The look-and-feel is set only when it differs, which avoids a needless change on the panel.
    if (&panel->getLookAndFeel() != &lf)
        panel->setLookAndFeel (&lf);

    // A hidden owner is shown here. createAndShowAlert reads its visibility before this call, so
    // dismiss can hide it again.
    parent->setVisible (true);
    parent->addChildComponent (*panel);
    // This hook captures `this`, and the destructor clears it again.
    panel->onFinished = [this] { removeFinishedPanel(); };
    panels.push_back (std::move (panel));
}

void KvJuce_UPB_AlertManager::removeFinishedPanel()
{
    // Takes the first finished panel in the list, not necessarily the one whose hook fired. Each
    // call removes at most one panel.
    const auto found = std::find_if (panels.begin(), panels.end(), [] (const auto& p) { return p->isFinished(); });

    if (found == panels.end())
        return;

    // Out of the list first, so that the list is whole while the panel goes.
    const auto doomed = std::move (*found);
    panels.erase (found);
}

void KvJuce_UPB_AlertManager::setAlertArea (juce::Rectangle<int> area)
{
    alertArea = area;

    // An empty area is kept but moves no panel. The next createAndShowAlert then replaces it with
    // the owner's bounds.
    if (area.isEmpty())
        return;

    for (auto& panel : panels)
        if (auto* a = dynamic_cast<KvJuce_UPB_Alert*> (panel.get()))
            a->setBounds (area);
}

void KvJuce_UPB_AlertManager::createAndShowAlert (std::function<void (int)> callback, const juce::String& title,
                                                  const juce::String& message, const juce::String& button1,
                                                  const juce::String& button2, const juce::String& button3,
                                                  bool withProgressBar, bool withTextField)
{
    // Must be read before adopt(), which makes the owner visible.
    const bool parentWasHidden = ! parent->isVisible();
    auto alert = std::make_unique<KvJuce_UPB_Alert> (&panels, parent, std::move (callback), title, message,
                                                     button1, button2, button3, parentWasHidden, withProgressBar, withTextField);
    auto* shown = alert.get();
    adopt (std::move (alert));
    // Showing is left to the asynchronous update rather than done here, so hasBeenShown() stays
    // false until it runs.
    shown->triggerAsyncUpdate();

    // A width or height under 1 means the owner's whole local bounds, and that value is then kept
    // as the area.
    if (alertArea.getWidth() < 1 || alertArea.getHeight() < 1)
        alertArea = parent->getLocalBounds();

    // Every alert is sized, not only the new one, so all of them stay stacked exactly.
    for (auto& panel : panels)
        if (auto* a = dynamic_cast<KvJuce_UPB_Alert*> (panel.get()))
            a->setBounds (alertArea);
}

void KvJuce_UPB_AlertManager::createAndShowNotification (std::function<void (int)>, const juce::String& title,
                                                         const juce::String& message, const juce::String&,
                                                         const juce::String&, const juce::String&, bool, bool)
{
    // parentWasHidden is false, so a notification never hides the owner again.
    auto notification = std::make_unique<KvJuce_NotificationComponent> (&panels, parent, title, message, false);
    notification->fadeTimeMs = notificationFadeMs;
    notification->clock = clock;
    auto* shown = notification.get();
    adopt (std::move (notification));
    // A notification is shown at once, unlike an alert.
    shown->showPanel();

    if (notificationArea.getWidth() < 1 || notificationArea.getHeight() < 1)
        notificationArea = parent->getLocalBounds();

    // Every notification on show slides in again and starts its stay afresh;
    // one already fading out is left to finish.
    for (auto& panel : panels)
    {
        if (dynamic_cast<KvJuce_UPB_Alert*> (panel.get()) != nullptr || panel->isDismissing())
            continue;

        // Starting at zero height and animating to the full area, at full opacity, makes the panel
        // slide in over notificationSlideInMs.
        panel->setBounds (notificationArea.withHeight (0));
        panel->getAnimator().animateComponent (panel.get(), notificationArea, 1.0f, notificationSlideInMs, false, 1.0, 1.0);
        panel->startStay (notificationStayMs);
    }
}

KvJuce_UPB_Alert* KvJuce_UPB_AlertManager::getNewestAlert() const
{
    // Gives null when the last panel is a notification, even if older alerts remain.
    return panels.empty() ? nullptr : dynamic_cast<KvJuce_UPB_Alert*> (panels.back().get());
}

KvJuce_UPB_Alert* KvJuce_UPB_AlertManager::findAlert (const KvJuce_UPB_Alert* alert) const
{
    // Compared by address only: the pointer may name an alert that has gone.
    for (auto& panel : panels)
        if (panel.get() == alert)
            return static_cast<KvJuce_UPB_Alert*> (panel.get());

    return nullptr;
}

KvJuce_UPB_Alert* KvJuce_UPB_AlertManager::showBusyAlert (const juce::String& title, const juce::String& statusText, double progress)
{
    // All labels are empty, so the busy alert has no buttons, takes no key and does nothing when
    // answered. Only dismissBusyAlert ends it.
    createAndShowAlert ([] (int) {}, title, {}, {}, {}, {}, true, false);
    // The alert just adopted is the last panel, so this finds it.
    auto* alert = getNewestAlert();
    // Set before the bar is built, so the bar starts at the given value.
    alert->setProgress (progress);
    alert->addProgressBar();
    alert->setMessage (statusText);
    return alert;
}

void KvJuce_UPB_AlertManager::updateBusyAlert (KvJuce_UPB_Alert* alert, const juce::String& statusText, double progress)
{
    if (auto* found = findAlert (alert))
    {
        found->setMessage (statusText);
        found->setProgress (progress);
    }
}

bool KvJuce_UPB_AlertManager::isBusyAlertActive (const KvJuce_UPB_Alert* alert) const
{
    // An alert is modal from the message loop's next turn on; until then it counts as up.
    const auto* found = findAlert (alert);
    // A found alert counts as active until it finishes, both while it is modal and before
    // showPanel has run.
    return found != nullptr && ! found->isFinished() && (found->isCurrentlyModal (false) || ! found->hasBeenShown());
}

void KvJuce_UPB_AlertManager::dismissBusyAlert (KvJuce_UPB_Alert* alert)
{
    if (auto* found = findAlert (alert))
        found->dismiss();
}
