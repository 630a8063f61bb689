/*
 * Shows the directory list it is given by reference and edits it in place. Removals go through
 * KvJuce_UPB_DirectoryList and then trigger an async update. A right or Ctrl click stores the
 * selected row's folder before the popup is built. Counting is left to countTask, whose result is
 * shown only if this list box still exists.
 */
#include "browser/gui/AddCollectionListBox.h"

#include "browser/KvJuce_UPB_DirectoryList.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "gui_lib/ExternalOpener.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

AddCollectionListBox::AddCollectionListBox (juce::Array<juce::File>& directoryList, KvJuce_UPB_AlertManager& alerts,
                                            KvJuce_BackgroundWork& keeper)
    : KvJuce_UPB_PanelListBox ("AddCollectionListBox"), directories (directoryList), alertManager (alerts), countTask (&alerts, &keeper)
{
    // The list box is its own model, so the destructor clears the model first.
    setModel (this);

    // The weak reference lets a count that arrives after this list box is deleted do nothing.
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

    // The items act on the folder the menu was opened on, whatever row is
    // selected, or where the list has moved it, by the time one is chosen.
    if (withRemove)
        popupMenu.addItem ("Remove", BrowserPopupMenu::guardedAction (*this, [this] { removeDirectory (popupFolder); }));

    popupMenu.addItem ("Show Folder", BrowserPopupMenu::guardedAction (*this, [this] { showFolder (popupFolder); }));
    popupMenu.addItem ("No. of Files", BrowserPopupMenu::guardedAction (*this, [this] { countFiles (popupFolder); }));
}

void AddCollectionListBox::showNumFiles()
{
    const auto row = getSelectedRow();

    if (juce::isPositiveAndBelow (row, directories.size()))
        countFiles (directories[row]);
}

void AddCollectionListBox::countFiles (const juce::File& folder)
{
    if (folder != juce::File())
        countTask.startCount (folder);
}

void AddCollectionListBox::removeDirectory (const juce::File& folder)
{
    // Only an extra row goes; a standard row is emptied by the remove button alone.
    const auto row = folder != juce::File() ? directories.indexOf (folder) : -1;

    if (row >= KvJuce_UPB_DirectoryList::firstExtraRow && KvJuce_UPB_DirectoryList::removeDirectory (directories, row))
        triggerAsyncUpdate();
}

void AddCollectionListBox::removeSelectedDirectory()
{
    if (KvJuce_UPB_DirectoryList::removeDirectory (directories, getSelectedRow()))
        triggerAsyncUpdate();
}

void AddCollectionListBox::showSelectedFolder()
{
    // With no selection the index is -1, and a juce::Array returns a default File for it, which
    // showFolder ignores.
    showFolder (directories[getSelectedRow()]);
}

void AddCollectionListBox::showFolder (const juce::File& folder)
{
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
    // The scroll bar is 0.75% of the width: 400 px gives 3. Below 134 px this rounds to 0, and the
    // look-and-feel default is used instead.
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

    // Rows are drawn only under KvJuce_UPB_LookAndFeel; any other look-and-feel leaves them blank.
    if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lf->drawDirectoryListRow (row, g, width, height, KvJuce_UPB_DirectoryList::rowText (directories, row, rowNames, selected), selected,
                                  findColour (juce::ScrollBar::backgroundColourId), findColour (juce::ListBox::textColourId));
}

void AddCollectionListBox::listBoxItemClicked (int, const juce::MouseEvent& e)
{
    if (! (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
        return;

    // Uses the selected row rather than the clicked one, and offers Remove only from firstExtraRow
    // on.
    popupFolder = directories[getSelectedRow()];
    initPopup (getSelectedRow() >= KvJuce_UPB_DirectoryList::firstExtraRow);
    showPopup();
}
