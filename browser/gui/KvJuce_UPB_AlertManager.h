#pragma once

#include "browser/KvJuce_BusyAlertHost.h"
#include "browser/gui/KvJuce_UPB_Alert.h"

/** Creates, places, stacks and destroys the alerts and notifications shown
    over one owner component (the patch browser, the instrument GUI). Held by
    value in its owner; other parts reach it through a pointer, busy tasks
    through the busy-alert host interface.

    All open alerts lie exactly on top of each other over the alert area, the
    newest in front and modal; notifications share the notification area. An
    empty area means the owner's whole bounds at the time of the next request.
    The panels draw through the manager's look-and-feel, which must be a
    KvJuce_UPB_LookAndFeel. Destroying the manager destroys every panel
    without calling any callback. Message thread only. */
class KvJuce_UPB_AlertManager : public KvJuce_BusyAlertHost
{
public:
    explicit KvJuce_UPB_AlertManager (juce::Component* owner);
    ~KvJuce_UPB_AlertManager() override;

    /** An alert with a button per non-empty label; the callback (may be empty)
        gets the pressed button's index. The new alert is the last panel. */
    void createAndShowAlert (std::function<void (int)> callback, const juce::String& title, const juce::String& message,
                             const juce::String& button1, const juce::String& button2, const juce::String& button3,
                             bool withProgressBar, bool withTextField);

    /** A notification with the title and message; the other arguments are
        accepted for symmetry and ignored (a notification calls nothing back). */
    void createAndShowNotification (std::function<void (int)> callback, const juce::String& title, const juce::String& message,
                                    const juce::String& button1, const juce::String& button2, const juce::String& button3,
                                    bool withProgressBar, bool withTextField);

    const KvJuce_NotificationComponent::PanelList& getPanels() const noexcept { return panels; }
    /** The newest panel when it is an alert, else null. */
    KvJuce_UPB_Alert* getNewestAlert() const;

    void setLookAndFeel (juce::LookAndFeel* lf) noexcept { lookAndFeel = lf; }
    juce::LookAndFeel& getLookAndFeel() const;

    /** Where alerts lie; the open ones move there too (an alert shown before
        the owner had its size would otherwise stay empty and unseen). */
    void setAlertArea (juce::Rectangle<int> area);
    void setNotificationArea (juce::Rectangle<int> area) noexcept { notificationArea = area; }
    juce::Rectangle<int> getAlertArea() const noexcept { return alertArea; }
    juce::Rectangle<int> getNotificationArea() const noexcept { return notificationArea; }

    /** A notification's slide-in, its stay before it fades, and its fade. */
    int notificationSlideInMs = 100;
    int notificationStayMs = 3000;
    int notificationFadeMs = 2000;
    /** The clock the notifications' stays are measured by (given to each new one). */
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    // KvJuce_BusyAlertHost
    KvJuce_UPB_Alert* showBusyAlert (const juce::String& title, const juce::String& statusText, double progress) override;
    void updateBusyAlert (KvJuce_UPB_Alert* alert, const juce::String& statusText, double progress) override;
    bool isBusyAlertActive (const KvJuce_UPB_Alert* alert) const override;
    void dismissBusyAlert (KvJuce_UPB_Alert* alert) override;

private:
    /** Adds the hidden panel over the owner and takes ownership of it. */
    void adopt (std::unique_ptr<KvJuce_NotificationComponent> panel);
    void removeFinishedPanel();
    KvJuce_UPB_Alert* findAlert (const KvJuce_UPB_Alert* alert) const;

    juce::Component* parent;
    juce::WeakReference<juce::LookAndFeel> lookAndFeel;
    juce::Rectangle<int> alertArea, notificationArea;
    KvJuce_NotificationComponent::PanelList panels;

    JUCE_DECLARE_NON_COPYABLE (KvJuce_UPB_AlertManager)
};
