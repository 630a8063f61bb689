/*
 * Paints a browser column's title bar (a dimmed background and the title) and, when showSearch is
 * set, lays the search field over the middle half. The title is centred unless a button span
 * passed to keepTitleClearOf overlaps the centred text. In that case getTitleArea moves the title
 * next to the button, on the side facing the header's centre, provided it fits there.
 * keepTitleClearOf repaints only when the span changes, so it can be called from every parent
 * layout.
 */
#include "browser/gui/KvJuce_UPB_ListHeader.h"

#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

KvJuce_UPB_ListHeader::KvJuce_UPB_ListHeader (const juce::String& headerTitle)
    : title (headerTitle)
{
    searchBar.setPlaceholderText ("Search...");
    searchBar.setJustification (juce::Justification::centredLeft);
    addAndMakeVisible (searchBar);
}

void KvJuce_UPB_ListHeader::resized()
{
    // With showSearch false the bar keeps whatever bounds it had. Otherwise it spans 25 %–75 % of
    // the width and 20 %–80 % of the height: a 200 x 40 header gives (50, 8, 100, 24).
    if (showSearch)
        searchBar.setBounds ((juce::Rectangle<float> (0.25f, 0.2f, 0.5f, 0.6f) * juce::Point<float> ((float) getWidth(), (float) getHeight())).toNearestInt());
}

void KvJuce_UPB_ListHeader::paint (juce::Graphics& g)
{
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // Each channel drops to 80 % and is truncated (200 becomes 160); alpha is kept.
    const auto dim = [] (juce::uint8 c) { return (juce::uint8) ((float) c * 0.8f); };

    g.setColour (juce::Colour (dim (background.getRed()), dim (background.getGreen()), dim (background.getBlue()), background.getAlpha()));
    // Grown by one pixel so no edge pixel is left unpainted.
    g.fillRect (getLocalBounds().expanded (1));
    drawTitle (g);
}

void KvJuce_UPB_ListHeader::keepTitleClearOf (juce::Range<int> buttonSpan)
{
    if (titleObstacle != buttonSpan)
    {
        titleObstacle = buttonSpan;
        repaint();
    }
}

juce::Font KvJuce_UPB_ListHeader::getTitleFont() const
{
    return hasOwnFont ? font : KvJuce_UPB_LookAndFeel::getBrowserOswaldFont();
}

juce::Rectangle<int> KvJuce_UPB_ListHeader::getTitleArea() const
{
    const auto bounds = getLocalBounds();
    // Rounded up so the area is never a fraction narrower than the text.
    const auto textWidth = (int) std::ceil (getTitleFont().getStringWidthFloat (title));
    // Where centred text lands: a width of 200 and text of 60 give [70, 130).
    const auto centred = juce::Range<int>::withStartAndLength ((bounds.getWidth() - textWidth) / 2, textWidth);

    // With the full bounds and centred justification, the title lands on the centred range tested
    // here.
    if (titleObstacle.isEmpty() || ! centred.intersects (titleObstacle))
        return bounds;

    // Beside the button, on the side of the header's centre, when it fits there.
    const auto before = juce::Range<int> (titleObstacle.getStart() - textWidth, titleObstacle.getStart());
    const auto after = juce::Range<int>::withStartAndLength (titleObstacle.getEnd(), textWidth);
    // A sum of start and end above the width means the button's midpoint is right of centre, so
    // the title goes before it. Width 200, button [120, 150), text 60: 270 > 200, giving [60,
    // 120).
    const auto beside = titleObstacle.getStart() + titleObstacle.getEnd() > bounds.getWidth() ? before : after;

    // A side that runs off the header leaves the title centred, even under the button.
    if (beside.getStart() < 0 || beside.getEnd() > bounds.getWidth())
        return bounds;

    // The area is exactly the text's width, so centred drawing puts the text flush against the
    // button.
    return bounds.withX (beside.getStart()).withWidth (beside.getLength());
}

void KvJuce_UPB_ListHeader::drawTitle (juce::Graphics& g)
{
    // A colour set on this header wins over the look-and-feel's list text colour.
    g.setColour (isColourSpecified (juce::ListBox::textColourId) ? findColour (juce::ListBox::textColourId)
                                                                : getLookAndFeel().findColour (juce::ListBox::textColourId));
    g.setFont (getTitleFont());

    // With search on, the obstacle is ignored: the prefixed title is drawn left-aligned across the
    // whole header.
    if (showSearch)
        g.drawText (searchTitlePrefix + title, getLocalBounds(), juce::Justification::left, true);
    else
        g.drawText (title, getTitleArea(), juce::Justification::centred, true);
}
