#pragma once

#include "browser/gui/TextBar.h"

/** The title bar over a browser column, optionally with a search field in its
    middle half: the title centred, or left-aligned beside the search field. */
class KvJuce_UPB_ListHeader : public juce::Component
{
public:
    explicit KvJuce_UPB_ListHeader (const juce::String& title);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Whether the search field is laid out (it is always a visible child). */
    bool showSearch = false;
    TextBar searchBar;
    juce::String title;
    /** When set, font replaces the browser's "Oswald". */
    bool hasOwnFont = false;
    juce::Font font;

    /** Leads the title when it sits beside the search field. */
    static constexpr const char* searchTitlePrefix = "   ";

protected:
    /** The title in the list text colour: centred, or beside the search field. */
    void drawTitle (juce::Graphics&);
};
