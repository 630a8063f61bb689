#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** A message panel drawn inside the plug-in window over its owner: it slides
    in, stays a while and fades out by itself. The base of the modal alert.

    The alert manager creates, places and owns the panels; a panel tells it
    through its finished callback when it may be destroyed (the callback
    destroys it). Message thread only. */
class KvJuce_NotificationComponent : public juce::Component,
                                     public juce::AsyncUpdater,
                                     public juce::ChangeListener,
                                     public juce::Timer
{
public:
    using PanelList = std::vector<std::unique_ptr<KvJuce_NotificationComponent>>;

    KvJuce_NotificationComponent (PanelList* list, juce::Component* parent, const juce::String& title,
                                  const juce::String& message, bool parentWasHidden);
    ~KvJuce_NotificationComponent() override;

    /** Makes the panel visible in front of its owner's other children. */
    virtual void showPanel();

    /** Starts the panel's stay afresh: it is dismissed once stayMs have passed
        by the clock. JUCE's timer may call back early (it charges a timer
        started between two of its ticks with the time since the last one);
        the panel then waits for the rest. */
    void startStay (int stayMs);

    /** The clock a stay is measured by, in milliseconds (juce::Time's counter). */
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    /** Ends the panel: hidden at once, faded out as a picture when it was
        showing, then finished. A panel that was not showing finishes at once. */
    virtual void dismiss();

    void paint (juce::Graphics&) override;
    void handleAsyncUpdate() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    /** Called once when the panel has finished; it may destroy the panel. */
    std::function<void()> onFinished;

    bool isFinished() const noexcept { return finished; }
    /** Between dismiss() and the end of the fade. */
    bool isDismissing() const noexcept { return dismissing; }

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getMessage() const noexcept { return message; }
    void setMessage (const juce::String& newMessage);

    PanelList* getPanelList() const noexcept { return list; }
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }

    /** Length of the fade-out. */
    int fadeTimeMs = 2000;

protected:
    /** Sets the finished flag and calls onFinished (after which this may be gone). */
    void finish();

    juce::Component* getParent() const noexcept { return parent; }
    bool parentWasHidden() const noexcept { return parentHidden; }

private:
    PanelList* list;
    juce::Component* parent;
    bool finished = false, dismissing = false, staying = false;
    juce::uint32 stayEnds = 0;
    juce::String title, message;
    bool parentHidden;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE (KvJuce_NotificationComponent)
};
