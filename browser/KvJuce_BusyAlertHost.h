#pragma once

#include <juce_core/juce_core.h>

class KvJuce_UPB_Alert;

/** What a busy task needs of the panels that cover its owner: the alert
    manager implements it in the GUI library, so this library stays headless.

    Message thread only. The alert belongs to the host: a task keeps the
    pointer only to hand it back, and the host looks it up in its own list
    before touching it, so a pointer to an alert that has gone is harmless.
    Tasks hold the host by weak reference: a host destroyed first reads as an
    alert that has gone. */
class KvJuce_BusyAlertHost
{
public:
    virtual ~KvJuce_BusyAlertHost() = default;

    /** Shows a modal alert with the title, the status text as its message, a
        progress bar at the given value and no buttons. */
    virtual KvJuce_UPB_Alert* showBusyAlert (const juce::String& title, const juce::String& statusText, double progress) = 0;

    /** Copies the task's status text and progress into its alert. */
    virtual void updateBusyAlert (KvJuce_UPB_Alert* alert, const juce::String& statusText, double progress) = 0;

    /** True while the alert is still one of the host's panels and modal (not
        necessarily in front: a question asked over it does not end the task). */
    virtual bool isBusyAlertActive (const KvJuce_UPB_Alert* alert) const = 0;

    /** Takes the alert down without a callback; an alert the host no longer
        holds is ignored. */
    virtual void dismissBusyAlert (KvJuce_UPB_Alert* alert) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (KvJuce_BusyAlertHost)
};
