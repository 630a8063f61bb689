/*
 * Sets up a juce::TextEditor that wraps its text but hands Return to onReturnKey, which, like
 * Escape, drops the keyboard focus. Each text change re-applies the font and updates
 * showsPlaceholder. The async path does the same on a later turn, and the destructor cancels it if
 * it is still pending.
 */
#include "browser/gui/TextBar.h"

#include "browser/gui/BrowserIcon.h"
#include "gui_lib/UPB_StyleSheet.h"

TextBar::TextBar (bool withClearButton)
    : juce::TextEditor ({}, 0)
{
    setFont (UPB_StyleSheet().getDefaultFont());
    // Multi-line for the word wrap only: Return reaches the return handler.
    setMultiLine (true, true);
    setReturnKeyStartsNewLine (false);
    setIndents (10, 4);

    onTextChange = [this] { refreshTextStyle(); };
    onReturnKey = onEscapeKey = [] { juce::Component::unfocusAllComponents(); };

    if (withClearButton)
    {
        setBrowserIcon (clearButton, clearImageName);
        // Passing true sends the change message, so the text-change handler runs and the
        // placeholder shows again.
        clearButton.onClick = [this] { setText ({}, true); };
        addAndMakeVisible (clearButton);
    }
}

TextBar::~TextBar()
{
    cancelPendingUpdate();
}

void TextBar::setPlaceholderText (const juce::String& text)
{
    placeholder = " " + text;
    repaint();
}

void TextBar::refreshTextStyle()
{
    applyFontToAllText (getFont());
    showsPlaceholder = isEmpty();
    repaint();
}

void TextBar::handleAsyncUpdate()
{
    refreshTextStyle();
}

void TextBar::resized()
{
    // The base class lays out its own content first.
    juce::TextEditor::resized();
    // The clear button covers 85 % to 95 % of the width and 20 % to 80 % of the height: on a 200
    // by 30 bar it sits at x 170, y 6, 20 by 18.
    clearButton.setBounds ((juce::Rectangle<float> (0.85f, 0.2f, 0.1f, 0.6f) * juce::Point<float> ((float) getWidth(), (float) getHeight())).toNearestInt());
}
