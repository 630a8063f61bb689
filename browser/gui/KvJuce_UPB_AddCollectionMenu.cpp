#include "browser/gui/KvJuce_UPB_AddCollectionMenu.h"

#include "browser/gui/BrowserIcon.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/KvJuce_UPB_BottomBar.h"
#include "gui_lib/UPB_StyleSheet.h"

KvJuce_UPB_AddCollectionMenu::KvJuce_UPB_AddCollectionMenu (KvJuce_UniversalPatchManager& patches, juce::Array<juce::File>& dirs,
                                                            const juce::Array<juce::File>&, std::shared_ptr<juce::ValueTree>& properties,
                                                            KvJuce_UPB_MDL_Manager*, const juce::String&,
                                                            KvJuce_UPB_AlertManager& alerts)
    : guiProperties (properties), patchManager (patches), directories (dirs), alertManager (alerts),
      rowNames ({ "Factory Directory", "User Directory" })
{
    addAndMakeVisible (header);
    setBrowserIcon (closeButton, "exit_icon.png");
    addAndMakeVisible (closeButton);
    addAndMakeVisible (saveLocationLabel);
    saveLocationLabel.setText ("Save Location: " + patchManager.getUPBProps()->getChildWithName ("LastDirectorySaved")["state"].toString(),
                               juce::dontSendNotification);
}

KvJuce_UPB_AddCollectionMenu::~KvJuce_UPB_AddCollectionMenu() = default;

bool KvJuce_UPB_AddCollectionMenu::isDirectoryCovered (const juce::File& folder, const juce::Array<juce::File>& list)
{
    for (const auto& entry : list)
        if (entry != juce::File() && (folder.getFullPathName() == entry.getFullPathName() || folder.isAChildOf (entry)))
            return true;

    return false;
}

void KvJuce_UPB_AddCollectionMenu::addDirectory (juce::File folder)
{
    if (directories.contains (folder))
        return;

    if (isDirectoryCovered (folder, directories))
    {
        alertManager.createAndShowAlert ({}, "WARNING",
                                         "This directory already exists in the list or as a subfolder in a existing directory\n"
                                         "Cannot add it to the Directory list again.",
                                         "OK", "", "", false, false);
        return;
    }

    directories.add (folder);
    repaint();
}

void KvJuce_UPB_AddCollectionMenu::setSaveLocationText (const juce::String& path)
{
    saveLocationLabel.setText ("Save Location: " + path, juce::sendNotificationAsync);
}

void KvJuce_UPB_AddCollectionMenu::rememberDirectories()
{
    directoriesWhenOpened = directories;
}

bool KvJuce_UPB_AddCollectionMenu::directoriesChanged() const
{
    return directories != directoriesWhenOpened;
}

void KvJuce_UPB_AddCollectionMenu::hideMenu()
{
    setVisible (false);
    guiProperties->setProperty ("addCollectionVisible", false, nullptr);

    if (bottomBar != nullptr)
    {
        if ((bool) guiProperties->getProperty ("saveMenuVisible", false))
            bottomBar->showSaveButtons();
        else
            bottomBar->showBrowseButtons();
    }
}

void KvJuce_UPB_AddCollectionMenu::setRowNames (const juce::StringArray& names)
{
    rowNames = names;
    repaint();
}

void KvJuce_UPB_AddCollectionMenu::rebuildExportList() {}
void KvJuce_UPB_AddCollectionMenu::refreshLists() { repaint(); }
void KvJuce_UPB_AddCollectionMenu::setPopupItemHeight (float) {}

void KvJuce_UPB_AddCollectionMenu::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (getLocalBounds().expanded (1));

    g.setColour (getLookAndFeel().findColour (juce::ListBox::textColourId));
    g.setFont (UPB_StyleSheet().getDefaultFont());
    const int rowHeight = juce::jmax (1, getHeight() / 12);
    int y = header.getBottom();

    for (int i = 0; i < directories.size(); ++i, y += rowHeight)
    {
        const auto name = i < rowNames.size() ? rowNames[i] : "Extra Directory " + juce::String (i - 1);
        g.drawText (name + "|  " + directories[i].getFullPathName(), 10, y, (int) (0.7f * (float) getWidth()) - 20, rowHeight,
                    juce::Justification::centredLeft, true);
    }
}

void KvJuce_UPB_AddCollectionMenu::resized()
{
    header.setBoundsRelative (0.0f, 0.0f, 0.7f, 0.1f);
    closeButton.setBoundsRelative (0.01f, 0.025f, 0.05f, 0.05f);
    saveLocationLabel.setBoundsRelative (0.065f, 0.91f, 0.625f, 0.08f);
}
