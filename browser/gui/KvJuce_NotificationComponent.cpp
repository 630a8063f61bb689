#include "browser/gui/KvJuce_NotificationComponent.h"

#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

KvJuce_NotificationComponent::KvJuce_NotificationComponent (PanelList* panelList, juce::Component* owner, const juce::String& panelTitle,
                                                            const juce::String& panelMessage, bool ownerWasHidden)
    : list (panelList), parent (owner), title (panelTitle), message (panelMessage), parentHidden (ownerWasHidden)
{
    setOpaque (false);
}

KvJuce_NotificationComponent::~KvJuce_NotificationComponent()
{
    cancelPendingUpdate();
    stopTimer();
    animator.removeChangeListener (this);
}

void KvJuce_NotificationComponent::showPanel()
{
    setVisible (true);
    toFront (true);
}

void KvJuce_NotificationComponent::dismiss()
{
    stopTimer();

    if (finished || dismissing)
        return;

    dismissing = true;
    const bool fades = isShowing() && fadeTimeMs > 0;
    animator.addChangeListener (this);
    animator.fadeOut (this, fadeTimeMs);

    // An owner hidden meanwhile stays hidden: a notification never shows it again.

    // Without a fade no animation will end to report it: finish now rather
    // than keep the hidden panel until the manager goes.
    if (! fades)
        finish();
}

void KvJuce_NotificationComponent::finish()
{
    if (finished)
        return;

    animator.removeChangeListener (this);
    finished = true;

    // The callback destroys this panel, and with it the callback itself.
    if (auto callback = onFinished)
        callback();
}

void KvJuce_NotificationComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Finished on the next turn: the animator that is calling here goes with this panel.
    if (dismissing && ! animator.isAnimating (this))
        juce::MessageManager::callAsync ([self = juce::Component::SafePointer<KvJuce_NotificationComponent> (this)]
                                         {
                                             if (self != nullptr)
                                                 self->finish();
                                         });
}

void KvJuce_NotificationComponent::startStay (int stayMs)
{
    staying = true;
    stayEnds = clock() + (juce::uint32) juce::jmax (0, stayMs);
    startTimer (juce::jmax (1, stayMs));
}

void KvJuce_NotificationComponent::timerCallback()
{
    if (staying)
    {
        // Signed, so that the counter's wrap-around changes nothing.
        if (const auto left = (juce::int32) (stayEnds - clock()); left > 0)
        {
            startTimer (left);
            return;
        }

        staying = false;
    }

    dismiss();
}

void KvJuce_NotificationComponent::handleAsyncUpdate()
{
    showPanel();
}

void KvJuce_NotificationComponent::setMessage (const juce::String& newMessage)
{
    if (newMessage != message)
    {
        message = newMessage;
        repaint();
    }
}

void KvJuce_NotificationComponent::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lf->drawNotificationBox (g, getLocalBounds(), title, message);
}
