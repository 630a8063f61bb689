#include "browser/gui/AddCollectionListBox.h"

#include "browser/KvJuce_UPB_DirectoryList.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "gui_lib/ExternalOpener.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

AddCollectionListBox::AddCollectionListBox (juce::Array<juce::File>& directoryList, KvJuce_UPB_AlertManager& alerts,
                                            KvJuce_BackgroundWork& keeper)
    : KvJuce_UPB_PanelListBox ("AddCollectionListBox"), directories (directoryList), alertManager (alerts), countTask (&alerts, &keeper)
{
    setModel (this);

    const juce::WeakReference<AddCollectionListBox> self (this);
    countTask.onCounted = [self] (int count)
    {
        if (self != nullptr)
            self->alertManager.createAndShowAlert ({}, countTitle, juce::String (count), "OK", "", "", false, false);
    };
}

AddCollectionListBox::~AddCollectionListBox()
{
    setModel (nullptr);
}

void AddCollectionListBox::initPopup (bool withRemove)
{
    popupMenu.clear();

    if (withRemove)
        popupMenu.addItem ("Remove", BrowserPopupMenu::guardedAction (*this, [this] { removeSelectedDirectory(); }));

    popupMenu.addItem ("Show Folder", BrowserPopupMenu::guardedAction (*this, [this] { showSelectedFolder(); }));
    popupMenu.addItem ("No. of Files", BrowserPopupMenu::guardedAction (*this, [this] { showNumFiles(); }));
}

void AddCollectionListBox::showNumFiles()
{
    const auto row = getSelectedRow();

    if (juce::isPositiveAndBelow (row, directories.size()))
        countTask.startCount (directories[row]);
}

void AddCollectionListBox::removeSelectedDirectory()
{
    if (KvJuce_UPB_DirectoryList::removeDirectory (directories, getSelectedRow()))
        triggerAsyncUpdate();
}

void AddCollectionListBox::showSelectedFolder()
{
    const auto folder = directories[getSelectedRow()];

    if (folder.getFullPathName().isNotEmpty() && folder.exists())
        corvane::gui::ExternalOpener::getInstance().revealFile (folder);
}

void AddCollectionListBox::showPopup()
{
    popupMenu.show ([] (int) {}, this);
}

void AddCollectionListBox::resized()
{
    juce::ListBox::resized();
    const auto thickness = (int) ((float) getWidth() * 0.0075f);
    getViewport()->setScrollBarThickness (thickness > 0 ? thickness : getLookAndFeel().getDefaultScrollbarWidth());
}

int AddCollectionListBox::getNumRows()
{
    return directories.size();
}

void AddCollectionListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row >= directories.size())
        return;

    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lf->drawDirectoryListRow (row, g, width, height, KvJuce_UPB_DirectoryList::rowText (directories, row, rowNames, selected), selected,
                                  findColour (juce::ScrollBar::backgroundColourId), findColour (juce::ListBox::textColourId));
}

void AddCollectionListBox::listBoxItemClicked (int, const juce::MouseEvent& e)
{
    if (! (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
        return;

    initPopup (getSelectedRow() >= KvJuce_UPB_DirectoryList::firstExtraRow);
    showPopup();
}
