#include "editor/Lyrn2_PluginHeaderComponent.h"

namespace
{
const juce::Identifier headerBrowserVisibleId ("isBrowserVisible");
}

Lyrn2_PluginHeaderComponent::Lyrn2_PluginHeaderComponent (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree),
      readOut (std::make_unique<Lyrn2_Parameter_Display> (parameterTree))
{
    addAndMakeVisible (settingsButton);
    addAndMakeVisible (*readOut);
}

Lyrn2_PluginHeaderComponent::~Lyrn2_PluginHeaderComponent()
{
    if (settings != nullptr)
        settings->removeListener (this);

    if (patchManager != nullptr)
        patchManager->removeListener (this);
}

void Lyrn2_PluginHeaderComponent::setSettingsTree (juce::ValueTree& perInstanceSettings)
{
    settings = &perInstanceSettings;
    settings->addListener (this);
}

void Lyrn2_PluginHeaderComponent::setPatchBrowser (Lyrn2_PatchBrowser& browser)
{
    patchBrowser = &browser;

    if (settings != nullptr)
        browser.setVisible ((bool) settings->getProperty (headerBrowserVisibleId, false));

    browseButton.onClick = [this]
    {
        if (settings != nullptr && patchBrowser != nullptr)
            settings->setProperty (headerBrowserVisibleId, ! patchBrowser->isVisible(), nullptr);
    };
    addAndMakeVisible (browseButton);

    browser.getCloseButton().onClick = [this]
    {
        if (settings != nullptr)
            settings->setProperty (headerBrowserVisibleId, false, nullptr);
    };

    browser.getInitPatchButton().onClick = [this]
    {
        patchBrowser->loadInitPatch();

        if (settings != nullptr)
            settings->setProperty (headerBrowserVisibleId, false, nullptr);
    };
}

void Lyrn2_PluginHeaderComponent::setPatchManager (KvJuce_UniversalPatchManager& manager)
{
    patchManager = &manager;
    manager.addListener (this);
    patchLoaded();
}

void Lyrn2_PluginHeaderComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == headerBrowserVisibleId && patchBrowser != nullptr)
        patchBrowser->setVisible ((bool) tree.getProperty (property));
}

void Lyrn2_PluginHeaderComponent::patchLoaded()
{
    repaint();
}

void Lyrn2_PluginHeaderComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333335));

    if (patchManager != nullptr && readOut->getShownParameterID().isEmpty())
    {
        g.setColour (juce::Colour (0xffe8e2d8));
        g.setFont ((float) getHeight() * 0.4f);
        g.drawFittedText (patchManager->getCurrentPatchName(), readOut->getBounds(), juce::Justification::centred, 1);
    }
}

void Lyrn2_PluginHeaderComponent::resized()
{
    auto area = getLocalBounds().reduced (12);
    browseButton.setBounds (area.removeFromLeft (150));
    settingsButton.setBounds (area.removeFromRight (150));
    readOut->setBounds (getLocalBounds().withSizeKeepingCentre (juce::roundToInt (getWidth() * 0.25), juce::roundToInt (getHeight() * 0.6)));
}
