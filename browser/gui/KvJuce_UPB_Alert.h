#pragma once

#include "browser/gui/KvJuce_NotificationComponent.h"
#include "browser/gui/TextBar.h"

/** A modal panel over the owner with up to three buttons ("b1", "b2", "b3",
    indices 0 to 2; an empty label leaves a button out) and, optionally, a
    one-line text field or a progress bar. A button delivers the field's text,
    then its index, and closes the alert. From the keyboard, Return answers
    with the button that has the focus (the first one when none has) and
    Escape with the last one, the one that declines; an alert without
    buttons takes no key and stays until dismiss(). The alert lies over the whole alert area and draws its
    panel centred in it at half its size (times the browser font scale). */
class KvJuce_UPB_Alert : public KvJuce_NotificationComponent
{
public:
    KvJuce_UPB_Alert (PanelList* list, juce::Component* parent, std::function<void (int)> callback,
                      const juce::String& title, const juce::String& message,
                      const juce::String& button1, const juce::String& button2, const juce::String& button3,
                      bool parentWasHidden, bool withProgressBar, bool withTextField);
    ~KvJuce_UPB_Alert() override;

    /** Replaces any text field by a new one holding the text. */
    void addTextField (const juce::String& text);

    /** Replaces any progress bar by one showing the alert's own progress value;
        while there is a bar, the buttons and the text field are not laid out. */
    void addProgressBar();
    void setProgress (double newProgress) noexcept { progress = newProgress; }
    double getProgress() const noexcept { return progress; }

    /** Receives the text field's text before the button index; may be left empty. */
    std::function<void (juce::String)> textCallback;

    juce::TextButton& getButton (int index) noexcept { return index == 0 ? b1 : (index == 1 ? b2 : b3); }
    TextBar* getTextField() const noexcept { return textField.get(); }
    juce::ProgressBar* getProgressBar() const noexcept { return progressBar.get(); }
    juce::Rectangle<int> getPanelArea() const noexcept { return panelArea; }

    /** Whether showPanel has run (the alert entered the modal state). */
    bool hasBeenShown() const noexcept { return shown; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void showPanel() override;
    bool keyPressed (const juce::KeyPress&) override;
    /** Blocks its own editor only: another instance's editor stays usable. */
    bool canModalEventBeSentToComponent (const juce::Component* target) override;
    /** Leaves the modal state, hides an owner that was hidden before the alert
        again, and finishes at once (no fade); calls no callback. */
    void dismiss() override;

private:
    void initButton (juce::TextButton&, const juce::String& label, const juce::String& name);
    void buttonPressed (int index);
    /** Return's and Escape's answer: a button index, or -1 when there is no button. */
    int answerFor (const juce::KeyPress&) const;
    void placeRelative (juce::Component&, double fx, double fy, double fw, double fh) const;

    std::function<void (int)> callback;
    juce::Rectangle<int> panelArea;
    juce::TextButton b1, b2, b3;
    double progress = 0.0;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<TextBar> textField;
    bool withProgressBar, withTextField;
    bool shown = false;

    JUCE_DECLARE_NON_COPYABLE (KvJuce_UPB_Alert)
};
