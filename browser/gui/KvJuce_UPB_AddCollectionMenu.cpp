/*
 * Builds the directories panel and wires its buttons. Add, remove and reset edit the shared
 * directories array through KvJuce_UPB_DirectoryList's static rules, then queue a list refresh.
 * Answers from the folder chooser and the reset alert come back asynchronously and hold a weak
 * reference, so a panel destroyed meanwhile is skipped. rememberDirectories() stores the list's
 * paths in the GUI tree, so that directoriesChanged() can later compare against it. hideMenu()
 * returns the bottom bar to the button set picked by the save-menu flag.
 */
#include "browser/gui/KvJuce_UPB_AddCollectionMenu.h"

#include "browser/BrowserKeys.h"
#include "browser/KvJuce_UPB_DirectoryList.h"
#include "browser/gui/BrowserIcon.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/KvJuce_UPB_BottomBar.h"

KvJuce_UPB_AddCollectionMenu::KvJuce_UPB_AddCollectionMenu (KvJuce_UniversalPatchManager& patches, juce::Array<juce::File>& dirs,
                                                            const juce::Array<juce::File>& defaults,
                                                            std::shared_ptr<juce::ValueTree>& properties, KvJuce_UPB_MDL_Manager* library,
                                                            const juce::String& libraryFilePath, KvJuce_UPB_AlertManager& alerts)
    : guiProperties (properties), patchManager (patches), directories (dirs), defaultDirectories (defaults), alertManager (alerts),
      mdlManager (library), importExport (library, libraryFilePath, dirs, alerts, &patches.getErrorChannel())
{
    // Children added later lie above earlier ones, so header, footer and the list sit beneath the
    // buttons.
    for (auto* c : std::initializer_list<juce::Component*> { &header, &footer, &directoryList })
        addAndMakeVisible (c);

    setBrowserIcon (closeButton, "exit_icon.png");
    setBrowserIcon (addButton, "plus_icon.PNG");
    setBrowserIcon (removeButton, "minus_icon.png");
    setBrowserIcon (saveFolderButton, "folder_icon.png");
    addButton.onClick = [this] { chooseDirectoryToAdd(); };
    removeButton.onClick = [this] { directoryList.removeSelectedDirectory(); };
    resetButton.onClick = [this] { askToReset(); };
    // With onChooseSaveFolder unset, the button does nothing.
    saveFolderButton.onClick = [this]
    {
        if (onChooseSaveFolder != nullptr)
            onChooseSaveFolder();
    };

    for (auto* c : std::initializer_list<juce::Component*> { &closeButton, &addButton, &removeButton, &resetButton,
                                                             &saveFolderButton, &saveLocationLabel })
        addAndMakeVisible (c);

    // A missing LastDirectorySaved child gives an empty var, so the label then shows only the
    // prefix.
    saveLocationLabel.setText ("Save Location: " + patchManager.getUPBProps()->getChildWithName ("LastDirectorySaved")["state"].toString(),
                               juce::dontSendNotification);

    // The border goes over the folders' side last of all; it ignores mouse clicks, so the buttons
    // beneath it still work.
    addAndMakeVisible (importExport);
    addAndMakeVisible (whiteBorder);
}

KvJuce_UPB_AddCollectionMenu::~KvJuce_UPB_AddCollectionMenu() = default;

bool KvJuce_UPB_AddCollectionMenu::isDirectoryCovered (const juce::File& folder, const juce::Array<juce::File>& list)
{
    return KvJuce_UPB_DirectoryList::isDirectoryCovered (folder, list);
}

void KvJuce_UPB_AddCollectionMenu::warnCovered()
{
    alertManager.createAndShowAlert ({}, KvJuce_UPB_DirectoryList::coveredTitle, KvJuce_UPB_DirectoryList::coveredMessage,
                                     "OK", "", "", false, false);
}

void KvJuce_UPB_AddCollectionMenu::listChanged()
{
    // triggerAsyncUpdate coalesces, so several edits within one message-loop turn give a single
    // list update.
    directoryList.triggerAsyncUpdate();
}

void KvJuce_UPB_AddCollectionMenu::addDirectory (juce::File folder)
{
    // Only a real addition sets newDirectory and refreshes the list; a covered folder warns, and a
    // duplicate is ignored silently.
    switch (KvJuce_UPB_DirectoryList::addDirectory (directories, folder))
    {
        case KvJuce_UPB_DirectoryList::Outcome::added:         newDirectory = folder; listChanged(); break;
        case KvJuce_UPB_DirectoryList::Outcome::covered:       warnCovered(); break;
        case KvJuce_UPB_DirectoryList::Outcome::alreadyListed: break;
    }
}

void KvJuce_UPB_AddCollectionMenu::insertDirectory (juce::File folder)
{
    // Every outcome other than covered, duplicates included, sets newDirectory and refreshes the
    // list.
    if (KvJuce_UPB_DirectoryList::insertDirectory (directories, directoryList.getSelectedRow(), folder)
        == KvJuce_UPB_DirectoryList::Outcome::covered)
    {
        warnCovered();
        return;
    }

    newDirectory = folder;
    listChanged();
}

void KvJuce_UPB_AddCollectionMenu::chooseDirectoryToAdd()
{
    // The chooser answers later, so the callback keeps a weak reference and returns if the panel
    // was destroyed in between.
    const juce::WeakReference<KvJuce_UPB_AddCollectionMenu> self (this);

    fileChooser.chooseDirectory ("Select a directory to add to the browser", [self] (const juce::File& folder)
    {
        // A default File, as a cancelled chooser gives, has an empty name and is ignored.
        if (self == nullptr || folder.getFileName().isEmpty())
            return;

        // This copies the list before the edit, so the check below can tell whether the chosen
        // folder changed it.
        const auto before = self->directories;

        // With an extra row selected the folder is appended; otherwise it goes to insertDirectory.
        if (self->directoryList.getSelectedRow() >= KvJuce_UPB_DirectoryList::firstExtraRow)
            self->addDirectory (folder);
        else
            self->insertDirectory (folder);

        // Closed meanwhile: no close is left to scan it, so the list and the
        // library would part.
        if (! self->isVisible() && self->directories != before && self->onChangedWhileClosed != nullptr)
            self->onChangedWhileClosed();
    });
}

void KvJuce_UPB_AddCollectionMenu::askToReset()
{
    const juce::WeakReference<KvJuce_UPB_AddCollectionMenu> self (this);

    // Button 0 is Yes; No, or an answer arriving after the panel is gone, leaves the list alone.
    alertManager.createAndShowAlert ([self] (int button)
    {
        if (self != nullptr && button == 0)
            self->resetDirectories();
    }, KvJuce_UPB_DirectoryList::resetTitle, KvJuce_UPB_DirectoryList::resetMessage, "Yes", "No", "", false, false);
}

void KvJuce_UPB_AddCollectionMenu::resetDirectories()
{
    KvJuce_UPB_DirectoryList::resetDirectories (directories, defaultDirectories);
    listChanged();
}

void KvJuce_UPB_AddCollectionMenu::setSaveLocationText (const juce::String& path)
{
    // Unlike the constructor's silent set, this tells the label's listeners on a later
    // message-loop turn.
    saveLocationLabel.setText ("Save Location: " + path, juce::sendNotificationAsync);
}

namespace
{
// Full path names as an array var, the form both stored by rememberDirectories() and compared by
// directoriesChanged().
juce::var listedPaths (const juce::Array<juce::File>& folders)
{
    juce::Array<juce::var> paths;

    for (const auto& folder : folders)
        paths.add (folder.getFullPathName());

    return paths;
}
} // namespace

void KvJuce_UPB_AddCollectionMenu::rememberDirectories()
{
    // guiProperties is dereferenced without a check, so it must hold a tree whenever this runs.
    guiProperties->setProperty (BrowserKeys::directoriesWhenOpened, listedPaths (directories), nullptr);
}

void KvJuce_UPB_AddCollectionMenu::forgetDirectories()
{
    guiProperties->removeProperty (BrowserKeys::directoriesWhenOpened, nullptr);
}

bool KvJuce_UPB_AddCollectionMenu::directoriesChanged() const
{
    const auto remembered = guiProperties->getProperty (BrowserKeys::directoriesWhenOpened);
    // With no stored array the answer is false; otherwise the stored paths are compared with the
    // current ones.
    return remembered.isArray() && remembered != listedPaths (directories);
}

void KvJuce_UPB_AddCollectionMenu::hideMenu()
{
    setVisible (false);
    // The tree's visibility flag is cleared together with the panel so the two agree.
    guiProperties->setProperty (BrowserKeys::addCollectionVisible, false, nullptr);

    if (bottomBar != nullptr)
    {
        // Only an attached bottom bar is restored; the save-menu flag, false when absent, picks
        // its save or browse buttons.
        if ((bool) guiProperties->getProperty (BrowserKeys::saveMenuVisible, false))
            bottomBar->showSaveButtons();
        else
            bottomBar->showBrowseButtons();
    }
}

void KvJuce_UPB_AddCollectionMenu::setRowNames (const juce::StringArray& names)
{
    directoryList.rowNames = names;
    listChanged();
}

void KvJuce_UPB_AddCollectionMenu::rebuildExportList()
{
    importExport.refreshCollectionList();
}

void KvJuce_UPB_AddCollectionMenu::refreshLists()
{
    directoryList.triggerAsyncUpdate();
    importExport.collectionList.triggerAsyncUpdate();
}

void KvJuce_UPB_AddCollectionMenu::setPopupItemHeight (float height)
{
    // Only the directory list's popup changes height.
    directoryList.getPopup().itemHeight = height;
}

void KvJuce_UPB_AddCollectionMenu::WhiteBorder::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffffffff));
    // A 2 px strip at the right edge; since the border covers the left 0.7 of the panel, it lands
    // on the boundary with importExport.
    g.fillRect (getWidth() - 2, 0, 2, getHeight());
}

void KvJuce_UPB_AddCollectionMenu::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (getLocalBounds().expanded (1));
}

void KvJuce_UPB_AddCollectionMenu::resized()
{
    // Children take fractions of the local bounds as x, y, w, h. For example, on a 1000x600 panel
    // the header is 700x60 at the top left and importExport is 300x600 at x 700.
    const auto place = [this] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds (getLocalBounds().getProportion (juce::Rectangle<float> (x, y, w, h)));
    };

    const auto width = (float) getWidth(), height = (float) getHeight();
    place (header, 0.0f, 0.0f, 0.7f, 0.1f);
    place (closeButton, 0.01f, 0.025f, 0.05f, 0.05f);
    place (addButton, 0.15f, 0.025f, 0.05f, 0.05f);
    place (removeButton, 0.2f, 0.025f, 0.05f, 0.05f);
    place (resetButton, 0.45f, 0.025f, 0.05f, 0.05f);
    // The list is placed by truncating integer maths, between header and footer: on a 1000x600
    // panel it is 700x480 at y 60.
    directoryList.setBounds (0, (int) (height * 0.1f), (int) (width * 0.7f), (int) (height * 0.8f));
    place (importExport, 0.7f, 0.0f, 0.3f, 1.0f);
    place (whiteBorder, 0.0f, 0.0f, 0.7f, 1.0f);
    place (footer, 0.0f, 0.9f, 0.7f, 0.1f);
    place (saveFolderButton, 0.01f, 0.92f, 0.05f, 0.06f);
    place (saveLocationLabel, 0.065f, 0.91f, 0.625f, 0.08f);
}
