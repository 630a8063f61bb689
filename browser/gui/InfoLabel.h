#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A read-out of the patch information panel: its text on a tinted bar as
    wide as the text, cut to fit with "..." on one line, or wrapped over
    several lines. The bar and the text may be hidden apart (the notes do so
    while the whole note shows elsewhere). Drawn with the sheet of the
    browser look-and-feel. Message thread only. */
class InfoLabel : public juce::Label
{
public:
    InfoLabel();

    /** 0 for an empty text, else (the text's width + 10) x browserFontScale. */
    int getPillWidth() const;

    /** The text cut to fit width on one line: kept whole when it fits, else its
        first (width / average character width) - 3 characters and "...". */
    static juce::String fitText (const juce::String& text, const juce::Font& font, int width);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    std::function<void()> onMouseEnter, onMouseExit;
    bool hoverCallbacksEnabled = false;
    bool multiLine = false;
    bool hideText = false;

protected:
    virtual void drawInfoText (juce::Graphics&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoLabel)
};
