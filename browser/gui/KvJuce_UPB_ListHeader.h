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

    /** A button laid over the header (the AND/OR switches), in the header's
        coordinates: the centred title moves aside just as far as it must to
        keep clear of it, where the header has the room; else it stays
        centred. An empty area clears it. */
    void keepTitleClearOf (juce::Range<int> buttonSpan);

    /** Where the centred title is drawn. */
    juce::Rectangle<int> getTitleArea() const;

    /** Leads the title when it sits beside the search field. */
    static constexpr const char* searchTitlePrefix = "   ";

protected:
    /** The title in the list text colour: centred, or beside the search field. */
    void drawTitle (juce::Graphics&);

private:
    juce::Font getTitleFont() const;

    juce::Range<int> titleObstacle;
};
