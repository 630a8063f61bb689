#include "editor/Border.h"

#include "browser/gui/Lyrn2_BankBrowser.h"
#include "editor/GuiColourConstants.h"
#include "editor/InstanceSettingsKeys.h"

Border::Border (int layerIndex, std::array<juce::Component*, 2> outlined, Lyrn2_BankBrowser& browser)
    : components (outlined), layer (layerIndex), bankBrowser (browser)
{
}

void Border::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == InstanceSettingsKeys::bankBrowserVisible)
        bankBrowserOpen = InstanceSettingsKeys::bankBrowserLayerOf (tree.getProperty (property)) >= 0;
}

void Border::updatePath()
{
    const auto s = getLocalArea (components[0]->getParentComponent(), components[0]->getBounds()).toFloat();
    const auto b = getLocalArea (components[1]->getParentComponent(), components[1]->getBounds()).toFloat();

    path.clear();
    path.startNewSubPath (s.getTopLeft());
    path.lineTo (s.getTopRight());
    path.lineTo (s.getBottomRight());

    if (b.getHeight() != 0.0f)
    {
        path.lineTo (b.getTopRight());
        path.lineTo (b.getBottomRight());
        path.lineTo (b.getBottomLeft());
        path.lineTo (b.getTopLeft());
    }

    path.lineTo (s.getBottomLeft());
    path.closeSubPath();
}

bool Border::isOutlineShown() const
{
    return bankBrowserOpen && bankBrowser.getLayer() == layer;
}

void Border::paint (juce::Graphics& g)
{
    if (! isOutlineShown())
        return;

    updatePath();
    g.setColour (guiColourConstants[layer]);
    g.strokePath (path, juce::PathStrokeType (thickness));
}
