#include "browser/gui/Lyrn2_BankBrowser.h"

#include "editor/GuiColourConstants.h"

void Lyrn2_BankBrowser::Constrainer::resizeEnd()
{
    sendChangeMessage();
}

void Lyrn2_BankBrowser::Constrainer::applyBoundsToComponent (juce::Component& component, juce::Rectangle<int> bounds)
{
    const int w = juce::jmin (juce::jmax (bounds.getWidth(), minimumWidth), limit.getWidth());
    const int h = juce::jmin (juce::jmax (bounds.getHeight(), minimumHeight), limit.getHeight());
    const int x = w >= limit.getWidth() ? limit.getX() : juce::jlimit (limit.getX(), limit.getRight() - w, bounds.getX());
    const int y = h >= limit.getHeight() ? limit.getY() : juce::jlimit (limit.getY(), limit.getBottom() - h, bounds.getY());
    component.setBounds (x, y, w, h);
}

Lyrn2_BankBrowser::Lyrn2_BankBrowser (Lyrn2_BankManager& manager, juce::ValueTree& perInstance)
    : bankManager (manager), perInstanceSettings (perInstance)
{
    setOpaque (true);

    for (auto* list : getLists())
        addAndMakeVisible (list);

    bankManager.addListener (this);
}

Lyrn2_BankBrowser::~Lyrn2_BankBrowser()
{
    bankManager.removeListener (this);
}

void Lyrn2_BankBrowser::setLayer (int newLayer)
{
    layer = newLayer == 1 ? 1 : 0;
    highlightColour = guiColourConstants[layer];
    repaint();
}

juce::Array<juce::ListBox*> Lyrn2_BankBrowser::getLists()
{
    return { &collectionList, &categoryList, &tagList, &bankList };
}

void Lyrn2_BankBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2b2b2b));
    g.setColour (highlightColour);
    g.drawRect (getLocalBounds(), 2);
}

void Lyrn2_BankBrowser::resized()
{
    auto area = getLocalBounds().reduced (10);
    const int columnWidth = area.getWidth() / 4;

    for (auto* list : getLists())
        list->setBounds (area.removeFromLeft (columnWidth));
}
