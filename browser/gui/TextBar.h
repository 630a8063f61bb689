#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The browser's one-line text field (search fields, the save panel's
    metadata, an alert's text field): rounded, with a faint placeholder while
    empty and, when asked for, a clear button at its right end. Return and
    Escape hand the keyboard focus back. Message thread only. */
class TextBar : public juce::TextEditor,
                private juce::AsyncUpdater
{
public:
    explicit TextBar (bool withClearButton = false);
    ~TextBar() override;

    /** The placeholder is drawn with a leading space. */
    void setPlaceholderText (const juce::String& text);
    const juce::String& getPlaceholderText() const noexcept { return placeholder; }

    /** Re-applies the bar's font to all its text and notes whether the
        placeholder shows. The default text-change handler; a handler that
        replaces it calls this itself. */
    void refreshTextStyle();

    /** Runs refreshTextStyle on the message loop's next turn: owners call it
        after changing the bar's font for a new font scale. */
    void refreshTextStyleAsync() { triggerAsyncUpdate(); }

    bool isShowingPlaceholder() const noexcept { return showsPlaceholder; }
    juce::ImageButton& getClearButton() noexcept { return clearButton; }

    void resized() override;

    static constexpr const char* clearImageName = "exit_icon.png";

private:
    void handleAsyncUpdate() override;

    bool showsPlaceholder = true;
    juce::String placeholder;
    juce::ImageButton clearButton;

    JUCE_DECLARE_NON_COPYABLE (TextBar)
};
