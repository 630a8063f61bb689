#pragma once

#include "core/ForkSafeBox.h"
#include "core/PolledUpdate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace corvane::gui
{
/** The one-line parameter read-out of the editor's header. At rest it shows
    a resting text; when a parameter changes, or the user touches a control,
    it shows "<name>: " and the value text, the value in an editable label,
    and after a hold time the subclass returns it to rest.

    Threads. parameterChanged may come from any thread: host automation and
    learned controllers call it on the audio thread. There it only reads the
    busy flag, looks the parameter up (no allocation), stores the parameter
    and its value in two atomics and raises the pending flag; it never posts
    a message (JUCE's triggerAsyncUpdate takes the message queue's lock). The
    shared update poll (corvane::UpdatePoller) takes the pending flag on the
    message thread and shows the last stored pair, so any number of changes
    between two ticks give one update, and no timer of the read-out's own
    ticks while nothing changes. On the message thread a change shows at once, except during an
    undo or redo, when it waits for the next tick (an undone patch load
    suppresses it meanwhile). Labels, timers and everything else belong to
    the message thread.

    Ignored: changes while the busy flag is set (the display's own label
    updates, a patch being applied), IDs the parameter tree does not hold,
    and parameters whose blocked flag is set (a locked effect's parameter
    keeps its value, but JUCE still reports the attempted one).

    The subclass wires the listeners (attachListeners, detachListeners: this
    class calls neither), supplies the resting text (showIdleText) and
    returns to rest in its timerCallback. */
class Parameter_Display : public juce::Component,
                          public juce::AudioProcessorValueTreeState::Listener,
                          public juce::Timer
{
public:
    /** The editable value text. Editing holds the display: the hold timer
        stops while the editor is open and restarts at editHoldMs when it
        closes, whatever hold time the subclass uses. */
    class ParamValueLabel : public juce::Label
    {
    public:
        explicit ParamValueLabel (Parameter_Display& owner);

        /** Called with the edited text in place. */
        std::function<void()> onEdit;

        void textWasEdited() override;
        void editorShown (juce::TextEditor*) override;
        void editorAboutToBeHidden (juce::TextEditor*) override;

    private:
        Parameter_Display& owner;

        JUCE_DECLARE_NON_COPYABLE (ParamValueLabel)
    };

    explicit Parameter_Display (juce::AudioProcessorValueTreeState& tree);
    ~Parameter_Display() override;

    virtual void attachListeners() = 0;
    virtual void detachListeners() = 0;
    virtual void showIdleText() = 0;

    /** Makes text the resting text and shows it, the value label hidden and empty. */
    void setDefaultText (const juce::String& text);

    /** Shows the parameter whose ID is the slider's name, at the slider's
        value: touching a control shows its value before it moves, a locked
        one's too. Nothing for a slider whose name is no parameter ID. */
    virtual void showSliderValue (juce::Slider& slider);

    /** Any thread; see the class comment. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void timerCallback() override {}
    void resized() override;

    juce::Label& getNameLabel() noexcept                   { return nameLabel; }
    ParamValueLabel& getValueLabel() noexcept              { return valueLabel; }
    const juce::String& getRestingText() const noexcept    { return restingText; }
    bool isBusy() const noexcept                           { return busy.load(); }
    /** The parameter on show (message thread); null at rest. */
    juce::RangedAudioParameter* getShownParameter() const noexcept { return shownParameter; }

    static constexpr int pollIntervalMs = corvane::UpdatePoller::intervalMs;
    static constexpr int editHoldMs = 4000;
    static constexpr int maxNameLength = 50;
    static constexpr int maxValueLength = 5;

protected:
    /** Shows the last stored parameter and value (message thread). */
    virtual void handleAsyncUpdate();

    /** Stores the pair for handleAsyncUpdate (any thread). */
    void store (juce::RangedAudioParameter& parameter, double value) noexcept;

    /** Shows the parameter's current value at once (message thread). */
    void showCurrentValue (juce::RangedAudioParameter& parameter);

    /** The parameter's text for a value, snapped and normalised by its range. */
    static juce::String getValueText (juce::RangedAudioParameter& parameter, double value);

    /** Shows "<name>: " and the value text, then (re)starts the hold timer,
        unless the user is editing the value. */
    void showValue (juce::RangedAudioParameter& parameter, const juce::String& valueText, int holdMs);

    /** Drops a change stored but not yet shown. */
    void dropPending() noexcept { update.cancel(); }

    /** Sets the busy flag for its lifetime, then restores the previous state. */
    struct BusyScope
    {
        explicit BusyScope (std::atomic<bool>& flagToSet) : flag (flagToSet), previous (flagToSet.exchange (true)) {}
        ~BusyScope() { flag.store (previous); }

        std::atomic<bool>& flag;
        const bool previous;
    };

    juce::AudioProcessorValueTreeState& tree;
    juce::Label nameLabel;
    std::atomic<bool> busy { false };

    struct Latest
    {
        std::atomic<juce::RangedAudioParameter*> parameter { nullptr };
        std::atomic<double> value { 0.0 };
    };

    corvane::ForkSafeBox<Latest> latest; // the audio thread stores it

    juce::String restingText;
    juce::Font labelFont;
    int holdTime = 4000;
    ParamValueLabel valueLabel;

private:
    void deliver (juce::RangedAudioParameter& parameter, double value);

    juce::RangedAudioParameter* shownParameter = nullptr;
    // Built on the message thread, as every component is.
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();
    // Last, so that it stops before the members it shows go.
    corvane::PolledUpdate update { [this] { if (! busy.load()) handleAsyncUpdate(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Parameter_Display)
};
} // namespace corvane::gui
