#include "browser/gui/KvJuce_UPB_Saving.h"

#include "browser/KvJuce_UPB_SavePanelState.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/BrowserIcon.h"

KvJuce_UPB_Saving::KvJuce_UPB_Saving (juce::Array<juce::File>&, std::shared_ptr<juce::ValueTree>& guiProperties,
                                      KvJuce_UniversalPatchManager& patches, KvJuce_UPB_AlertManager& alerts)
    : patchManager (patches), alertManager (alerts)
{
    state = guiProperties->getOrCreateChildWithName (KvJuce_UPB_SavePanelState::stateType, nullptr);
    const auto last = patchManager.getUPBProps()->getChildWithName ("LastDirectorySaved")["state"].toString();
    saveLocation = juce::File::isAbsolutePath (last) ? juce::File (last) : juce::File();

    addAndMakeVisible (nameField);
    nameField.setName ("textbar");
    nameField.setPlaceholderText ("Add Patch Name");
    nameField.setText (state["name"].toString(), false);
    nameField.refreshTextStyle();
    nameField.onTextChange = [this]
    {
        nameField.refreshTextStyle();
        state.setProperty ("name", nameField.getText(), nullptr);
    };

    setBrowserIcon (refreshButton, "refresh_icon.PNG");
    setBrowserIcon (folderButton, "folder_icon.png");
    addAndMakeVisible (refreshButton);
    addAndMakeVisible (folderButton);
}

KvJuce_UPB_Saving::~KvJuce_UPB_Saving() = default;

void KvJuce_UPB_Saving::clearTextFields()
{
    nameField.setText ({}, true);
}

void KvJuce_UPB_Saving::selectNoTags()
{
    for (const auto* key : { "types", "timbres" })
        KvJuce_UPB_SavePanelState::setTags (state, key, {});

    state.setProperty ("collection", "Init", nullptr);
    state.setProperty ("category", "", nullptr);
}

void KvJuce_UPB_Saving::refreshEditLists() {}

void KvJuce_UPB_Saving::refreshTextBars()
{
    nameField.refreshTextStyleAsync();
}

void KvJuce_UPB_Saving::rebuildTagPickers() {}

void KvJuce_UPB_Saving::setPopupItemHeight (float) {}

void KvJuce_UPB_Saving::patchSelected (juce::ValueTree&) {}

void KvJuce_UPB_Saving::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (getLocalBounds().expanded (1));
}

void KvJuce_UPB_Saving::resized()
{
    const int w = getWidth(), h = getHeight();
    const int c = (int) ((float) w * 0.2f * 0.925f);
    nameField.setBounds (4 * c, (int) ((float) h * 0.2f), w - 4 * c, (int) ((float) h * 0.1f));
    folderButton.setBoundsRelative (0.00925f, 0.025f, 0.05f, 0.05f);
    refreshButton.setBoundsRelative (0.124875f, 0.025f, 0.05f, 0.05f);
}
