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
    if (showSearch)
        searchBar.setBounds ((juce::Rectangle<float> (0.25f, 0.2f, 0.5f, 0.6f) * juce::Point<float> ((float) getWidth(), (float) getHeight())).toNearestInt());
}

void KvJuce_UPB_ListHeader::paint (juce::Graphics& g)
{
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    const auto dim = [] (juce::uint8 c) { return (juce::uint8) ((float) c * 0.8f); };

    g.setColour (juce::Colour (dim (background.getRed()), dim (background.getGreen()), dim (background.getBlue()), background.getAlpha()));
    g.fillRect (getLocalBounds().expanded (1));
    drawTitle (g);
}

void KvJuce_UPB_ListHeader::drawTitle (juce::Graphics& g)
{
    g.setColour (isColourSpecified (juce::ListBox::textColourId) ? findColour (juce::ListBox::textColourId)
                                                                : getLookAndFeel().findColour (juce::ListBox::textColourId));
    g.setFont (hasOwnFont ? font : KvJuce_UPB_LookAndFeel::getBrowserOswaldFont());

    if (showSearch)
        g.drawText (searchTitlePrefix + title, getLocalBounds(), juce::Justification::left, true);
    else
        g.drawText (title, getLocalBounds(), juce::Justification::centred, true);
}
