#include "browser/gui/Lyrn2_PatchBrowser.h"

namespace
{
const juce::Identifier patchBrowserSaveMenuVisibleId ("saveMenuVisible");
}

Lyrn2_PatchBrowser::Lyrn2_PatchBrowser (KvJuce_UniversalPatchManager& patchManager, std::unique_ptr<UPB_StyleSheet> styleSheet)
    : manager (patchManager), lookAndFeel (std::move (styleSheet))
{
    setLookAndFeel (&lookAndFeel);

    // The view state outlives the browser in the patch manager.
    auto& shared = manager.getGuiProperties();

    if (shared == nullptr)
        shared = std::make_shared<juce::ValueTree> ("GUIProperties");

    guiProperties = shared;
    setOpaque (true);
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (initPatchButton);
    addAndMakeVisible (closeButton);
}

Lyrn2_PatchBrowser::~Lyrn2_PatchBrowser()
{
    setLookAndFeel (nullptr);
}

void Lyrn2_PatchBrowser::updateScaledSizes (juce::AffineTransform editorScale)
{
    transform = editorScale;
}

void Lyrn2_PatchBrowser::setFontScale (float scale)
{
    browserFontScale = scale;
    repaint();
}

void Lyrn2_PatchBrowser::loadInitPatch()
{
    manager.getLibrary().selectPatch ("Init", true);
}

bool Lyrn2_PatchBrowser::isSaveMenuVisible() const
{
    return (bool) guiProperties->getProperty (patchBrowserSaveMenuVisibleId, false);
}

void Lyrn2_PatchBrowser::showSaveMenu()
{
    guiProperties->setProperty (patchBrowserSaveMenuVisibleId, true, nullptr);
}

void Lyrn2_PatchBrowser::hideSaveMenu()
{
    guiProperties->setProperty (patchBrowserSaveMenuVisibleId, false, nullptr);
}

void Lyrn2_PatchBrowser::doQuickSave() {}

void Lyrn2_PatchBrowser::setPatchFavState (bool, juce::ValueTree&) {}

void Lyrn2_PatchBrowser::selectPreviousPatch()
{
    manager.stepPatch (-1);
}

void Lyrn2_PatchBrowser::selectNextPatch()
{
    manager.stepPatch (1);
}

void Lyrn2_PatchBrowser::showLayerBanks (Lyrn2_BankManager&) {}

void Lyrn2_PatchBrowser::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colours::white);
    g.setFont ((float) getHeight() * 0.05f);
    g.drawFittedText (manager.getCurrentPatchName(), getLocalBounds().reduced (getWidth() / 10), juce::Justification::centred, 1);
}

void Lyrn2_PatchBrowser::resized()
{
    const auto bar = getLocalBounds().toFloat();
    initPatchButton.setBounds (bar.getProportion (juce::Rectangle<float> (0.025f, 0.925f, 0.075f, 0.05f)).toNearestInt());
    closeButton.setBounds (bar.getProportion (juce::Rectangle<float> (0.4625f, 0.925f, 0.075f, 0.05f)).toNearestInt());
}
