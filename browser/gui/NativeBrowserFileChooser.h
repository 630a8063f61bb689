#pragma once

#include "browser/BrowserFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The browser's choosers as the desktop's own dialogs (juce::FileChooser,
    launched asynchronously; on Linux JUCE's own dialog, since the desktop's
    are programs started with a fork of the host). Each panel owns one; its open dialog closes
    without an answer when the next request replaces it or the panel goes.

    While a ScopedReplacement lives, every native chooser hands its requests
    to the replacement instead of opening a dialog (the GUI tests answer with
    a scripted chooser); the replaced and destroyed requests stay dropped.
    Message thread. */
class NativeBrowserFileChooser : public BrowserFileChooser
{
public:
    NativeBrowserFileChooser() = default;
    ~NativeBrowserFileChooser() override;

    void launch (const Request& request, Callback callback) override;

    /** JUCE's file-browser flags for a mode. */
    static int flagsFor (Mode mode) noexcept;

    class ScopedReplacement
    {
    public:
        explicit ScopedReplacement (BrowserFileChooser& replacement);
        ~ScopedReplacement();

    private:
        BrowserFileChooser* const previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedReplacement)
    };

private:
    std::unique_ptr<juce::FileChooser> chooser;
    // Replaced for every request: an answer whose token has gone is dropped.
    std::shared_ptr<int> requestToken;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativeBrowserFileChooser)
};
