#pragma once

#include "browser/BrowserKeys.h"
#include "browser/FunctionTask.h"
#include "browser/KvJuce_UPB_SavePanelState.h"
#include "browser/RenameCollectionTask.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "browser/gui/KvJuce_UPB_MacroSection.h"
#include "browser/gui/KvJuce_UPB_QuickSave.h"
#include "browser/gui/NativeBrowserFileChooser.h"
#include "gui_lib/EmbeddedImages.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "library/KvJuce_UniversalPatchManager.h"
#include "library/PatchNameRule.h"

#include <memory>

/** The patch browser panel: the library view, the save panel and the
    directories panel over one area (one at a time, each with its bottom-bar
    button set), the bottom bar, the patch information, a logo and a frame.
    It owns the browser's look-and-feel and alert manager and connects the
    children's callbacks to each other and to the patch manager.

    It holds no patch data: patches, the library, the folders and the stored
    browser state are the patch manager's. The view state ("GUIProperties":
    open panel, search text, selected rows, the save panel's input) is kept
    by the patch manager too, so a browser built later starts where the last
    one left off.

    Work that a closed browser let go (a rename still rewriting files) runs
    on the library's background work: a browser built meanwhile shows it as
    busy until it is done, so that no heart or save of its own writes a file
    that work is rewriting. Message thread only. */
template <class PatchLibrary, class BottomBar, class InfoDisplay, class DirectoriesPanel, class SavePanel>
class KvJuce_UniversalPatchBrowser : public juce::Component
{
public:
    KvJuce_UniversalPatchBrowser (KvJuce_UniversalPatchManager& patchManagerToUse, std::unique_ptr<UPB_StyleSheet> styleSheet)
        : browserProps (patchManagerToUse.getUPBProps()),
          lookAndFeel (std::move (styleSheet)),
          alertManager (this),
          patchManager (patchManagerToUse),
          library (patchManagerToUse.getLibrary()),
          directories (patchManagerToUse.getDirectoryList()),
          guiProperties (obtainGuiProperties (patchManagerToUse)),
          macroSection (&library),
          infoDisplay (&library),
          libraryView (directories, patchManager, guiProperties, alertManager),
          savePanel (directories, guiProperties, patchManager, alertManager),
          bottomBar (patchManagerToUse.getWrapperType() != juce::AudioProcessor::wrapperType_VST3),
          directoriesPanel (patchManager, directories, patchManager.getDefaultDirectoryList(), guiProperties, &library,
                            library.getLibraryFile().getFullPathName(), alertManager),
          quickSaver (patchManager, alertManager)
    {
        initialise();
    }

    ~KvJuce_UniversalPatchBrowser() override
    {
        releaseAuditionNote();
        setLookAndFeel (nullptr);
    }

    //==============================================================================
    /** The view state a browser starts from when the patch manager has none. */
    static juce::ValueTree createDefaultGuiProperties()
    {
        const juce::Array<juce::var> firstRow { 0 }, noRow { -1 };
        juce::ValueTree properties ("GUIProperties");
        properties.setProperty (BrowserKeys::addCollectionVisible, false, nullptr);
        properties.setProperty (BrowserKeys::saveMenuVisible, false, nullptr);
        properties.setProperty (BrowserKeys::searchBarText, "", nullptr);
        properties.setProperty (BrowserKeys::showProgChange, false, nullptr);

        for (const auto* key : { "colLBState", "catLBState", "typLBState", "timLBState" })
            properties.setProperty (key, firstRow, nullptr);

        properties.setProperty ("patchLBState", noRow, nullptr);
        properties.appendChild (KvJuce_UPB_SavePanelState::createDefault(), nullptr);
        return properties;
    }

    //==============================================================================
    bool isSaveMenuVisible() const { return (bool) guiProperties->getProperty (BrowserKeys::saveMenuVisible, false); }

    void showSaveMenu()
    {
        savePanel.setVisible (true);
        guiProperties->setProperty (BrowserKeys::saveMenuVisible, true, nullptr);
        bottomBar.showSaveButtons();
        directoriesPanel.setVisible (false);
        directoriesPanelClosed();
        savePanel.refreshEditLists();
    }

    void hideSaveMenu()
    {
        savePanel.setVisible (false);
        guiProperties->setProperty (BrowserKeys::saveMenuVisible, false, nullptr);
        bottomBar.showBrowseButtons();
        directoriesPanel.setVisible (false);
        guiProperties->setProperty (BrowserKeys::addCollectionVisible, false, nullptr);
        directoriesPanelClosed();
    }

    /** The process-wide browser font scale (1.0 to 1.5); every list, field and
        read-out of the browser follows it. */
    void setFontScale (float scale)
    {
        if (dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()) != nullptr)
            browserFontScale = scale;

        repaint();
        directoriesPanel.refreshLists();
        savePanel.refreshEditLists();
        savePanel.refreshTextBars();
        libraryView.refreshListBoxes();
        libraryView.progChangeList.triggerAsyncUpdate();
        libraryView.patchHeader.searchBar.refreshTextStyleAsync();
        infoDisplay.triggerAsyncUpdate();
        macroSection.triggerAsyncUpdate();
        updateScaledSizes (transform);
    }

    /** The editor's scale after its layout: the popup menus' item height is
        the y of (50, 50) under it, times the font scale. */
    void updateScaledSizes (juce::AffineTransform editorScale)
    {
        transform = editorScale;
        const float h = (50.0f * transform.mat10 + 50.0f * transform.mat11 + transform.mat12) * browserFontScale;
        directoriesPanel.setPopupItemHeight (h);
        libraryView.setPopupItemHeight (h);
        savePanel.setPopupItemHeight (h);
        libraryView.progChangeList.setTransform (transform);
    }

    juce::AffineTransform getScaledSizesTransform() const noexcept { return transform; }

    /** Empties the save panel's input, resets the tag columns and loads "Init". */
    virtual void loadInitPatch()
    {
        savePanel.clearTextFields();
        savePanel.selectNoTags();
        savePanel.state.setProperty (BrowserKeys::favourite, "0", nullptr);

        for (auto* column : libraryView.getTagColumns())
            column->selectAndMark (0, true);

        library.selectPatch ("Init", true);
    }

    /** Save As: asks for the file in the chooser, starting in the save
        location at "<name>.xml", then saves through the patch manager. A
        name the patch cannot have is refused, and one it can only have
        changed is asked about, before the chooser proposes it. */
    void doSaveAs()
    {
        // A fresh account has no user patch folder yet: the default location is made here.
        if (! patchManager.prepareSaveFolder (savePanel.saveLocation))
        {
            alertManager.createAndShowAlert ({}, "WARNING", "Invalid save location!", "OK", "", "", false, false);
            return;
        }

        // What is saved is taken now: a patch loaded while the chooser (or
        // the question after it) is open must not be saved in its place.
        auto patch = patchManager.makePatchToSave (KvJuce_UPB_SavePanelState::makeSaveInput (savePanel.state));
        const auto typed = savePanel.state[BrowserKeys::name].toString();
        const juce::Component::SafePointer<KvJuce_UniversalPatchBrowser> self (this);
        const auto choose = [self, patch] (const juce::String& name)
        {
            if (self == nullptr)
                return;

            // Some desktops' dialogs add no extension: the suggestion carries it.
            self->fileChooser.saveFile ("Save Patch", self->savePanel.saveLocation, name.isEmpty() ? name : name + ".xml", "*.xml",
                                        [self, patch] (const juce::File& chosen)
                                        {
                                            if (self != nullptr && chosen.getFullPathName().isNotEmpty())
                                                self->saveAsChosen (chosen, patch);
                                        });
        };

        // No name yet: the user names the file in the chooser.
        if (typed.isEmpty())
            choose (typed);
        else
            withPatchName (typed, choose);
    }

    /** Runs then with the name the patch gets for typed: at once when the
        rule keeps it, after a "Save" when it changes it; a refused name
        only gets the reason. */
    void withPatchName (const juce::String& typed, std::function<void (const juce::String&)> then)
    {
        const auto rule = PatchNameRule::check (typed);

        if (rule.verdict == PatchNameRule::Verdict::kept)
        {
            then (rule.name);
            return;
        }

        if (rule.verdict == PatchNameRule::Verdict::refused)
        {
            alertManager.createAndShowAlert ({}, "WARNING", rule.message, "OK", "", "", false, false);
            return;
        }

        const auto name = rule.name;
        alertManager.createAndShowAlert ([then = std::move (then), name] (int button)
        {
            if (button == 0)
                then (name);
        }, "WARNING", rule.message, "Save", "Cancel", "", false, false);
    }

    /** The road of every save: the patch manager writes the file, then the
        library is saved and read back and the columns rebuilt with their
        selections. False, with nothing else done, when the write failed (the
        patch manager has reported it). */
    bool savePatchAndRefresh (const juce::String& folder)
    {
        const auto before = guiProperties->createCopy();

        if (! patchManager.savePatch (KvJuce_UPB_SavePanelState::makeSaveInput (savePanel.state), folder))
            return false;

        refreshAfterSave (before);
        return true;
    }

    /** The same road for a patch taken earlier, into the file chosen for it. */
    bool savePatchAndRefresh (const juce::ValueTree& patch, const juce::File& file)
    {
        const auto before = guiProperties->createCopy();

        if (! patchManager.savePatchToFile (patch, file))
            return false;

        refreshAfterSave (before);
        return true;
    }

    /** What a collection import found; "OK" refreshes the library. The
        imported patches are in the library already, whatever the answer. */
    void showImportAlert (int imported, int invalid, int duplicates)
    {
        juce::String title = "SUCCESS", text;

        if (imported <= 0)
        {
            title = "WARNING";
            text = "No valid patches found.\n";
        }
        else
        {
            text = "Imported " + juce::String (imported) + " patches.\n";
        }

        if (invalid > 0 || duplicates > 0)
            text << invalid << " invalid patches found.\n" << duplicates
                 << " duplicate patches found.\nInvalid and Duplicate patches have not been imported.";

        const juce::Component::SafePointer<KvJuce_UniversalPatchBrowser> self (this);
        alertManager.createAndShowAlert ([self] (int button)
        {
            if (self != nullptr && button == 0)
                self->libraryView.refreshTask.launchThread();
        }, title, text, "OK", "", "", false, false);
    }

    /** Saves the current patch over its own file, asking first unless the user chose "OK & Hide". */
    void doQuickSave() { quickSaver.quickSave (savePanel.state); }

    /** Writes the favourite flag into the entry's file and the library; the
        trees that list the patch follow. When nothing could be written, the
        hearts show the stored flag again. */
    void setPatchFavState (bool favourite, juce::ValueTree& entry)
    {
        if (quickSaver.setFavourite (favourite, entry))
            return;

        const auto listed = patchManager.getLibraryTree().getChildWithProperty (BrowserKeys::path, entry[BrowserKeys::path]);

        if (! listed.isValid())
            return;

        const auto name = listed[BrowserKeys::name].toString();
        const bool stored = (int) listed[BrowserKeys::favourite] != 0;
        showFavourite (name, stored);

        if (name == patchManager.getCurrentPatchName())
            patchManager.getCurrentMetadata().setProperty (BrowserKeys::favourite, stored ? "1" : "0", nullptr);
    }

    /** Rebuilds and sorts the patch column as it was last built (the
        header's heart: with favourites first, the order follows the flag). */
    void rebuildPatchList() { libraryView.rebuildPatchList(); }

    /** The library view's program-change column shown or hidden. */
    void toggleProgramChangeView()
    {
        const bool show = ! libraryView.showProgChange;
        auto& patches = libraryView.patchList;
        libraryView.showProgChange = show;
        patches.progChangeMode = show;
        libraryView.columnWidthUnit = show ? 0.1666f : 0.2f;
        libraryView.resized();

        if (show)
        {
            const juce::ScopedValueSetter<bool> quiet (patches.suppressSelectionAction, true);
            patches.selectRow (patches.getSelectedRow());
        }
        else
        {
            patches.selectPatchRow ({});
        }

        patches.updateContent();
        guiProperties->setProperty (BrowserKeys::showProgChange, show, nullptr);
    }

    /** Every way the directories panel closes ends here (its close button,
        and the save panel or the library taking its place, which the
        header's Save and Browse do too): a list changed since the panel
        opened is scanned, once. Nothing while the panel was not open. */
    void directoriesPanelClosed()
    {
        const bool changed = directoriesPanel.directoriesChanged();
        directoriesPanel.forgetDirectories();

        if (changed)
            libraryView.requestRefresh();
    }

    void openDirectoriesPanel()
    {
        directoriesPanel.setVisible (true);
        directoriesPanel.rememberDirectories();
        guiProperties->setProperty (BrowserKeys::addCollectionVisible, true, nullptr);
        bottomBar.showDirectoryButtons();
        directoriesPanel.rebuildExportList();
    }

    //==============================================================================
    void paint (juce::Graphics& g) override
    {
        g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
        g.fillRect (getLocalBounds().expanded (1));
    }

    /** A hidden browser lets go of a held audition note: the button's release would never come. */
    void visibilityChanged() override
    {
        if (! isVisible())
            releaseAuditionNote();
    }

    void resized() override
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        const auto place = [] (juce::Component& c, float x, float y, float width, float height)
        {
            c.setBounds ((int) x, (int) y, (int) width, (int) height);
        };

        place (macroSection, 0.15f * w, 0.0f, 0.35f * w, 0.2f * h);
        place (infoDisplay, 0.5f * w, 0.0f, 0.5f * w, 0.2f * h);
        place (libraryView, 0.0f, 0.2f * h, w, 0.7f * h);
        place (savePanel, 0.0f, 0.2f * h, w, 0.7f * h);
        place (directoriesPanel, 0.0f, 0.2f * h, w, 0.7f * h);
        place (bottomBar, 0.0f, 0.9f * h, w, 0.1f * h);
        place (logo, 0.025f * w, 0.05f * h, 0.1f * w, 0.1f * h);
        frame.setBounds (getLocalBounds());
    }

    //==============================================================================
    KvJuce_UPB_AlertManager& getAlertManager() noexcept   { return alertManager; }
    std::shared_ptr<juce::ValueTree>& getGuiProperties() noexcept { return guiProperties; }
    PatchLibrary& getLibraryView() noexcept               { return libraryView; }
    SavePanel& getSavePanel() noexcept                    { return savePanel; }
    BottomBar& getBottomBar() noexcept                    { return bottomBar; }
    InfoDisplay& getInfoDisplay() noexcept                { return infoDisplay; }
    DirectoriesPanel& getDirectoriesPanel() noexcept      { return directoriesPanel; }
    KvJuce_UPB_MacroSection& getMacroSection() noexcept   { return macroSection; }
    juce::ImageComponent& getLogo() noexcept              { return logo; }
    ThreadTasks::RenameCollectionTask& getRenameTask() noexcept { return renameTask; }
    ThreadTasks::FunctionTask& getEarlierWorkTask() noexcept { return earlierWork; }

    /** Gives a collection its new name on the rename task: its patch files are
        rewritten, then the library and the columns follow. The name has been
        checked by the collection column. */
    void renameCollection (const juce::String& newName, const juce::String& oldName)
    {
        renameTask.startRename (patchManager.getRenameAccess(), newName, oldName, *guiProperties);
    }

    /** Two lines across the browser, under the information and over the bottom bar. */
    class BrowserBorder : public juce::Component
    {
    public:
        BrowserBorder() { setInterceptsMouseClicks (false, false); }

        void paint (juce::Graphics& g) override
        {
            g.setColour (getLookAndFeel().findColour (juce::ListBox::outlineColourId));
            const auto w = (float) getWidth(), h = (float) getHeight();
            g.fillRect (0.0f, 0.2f * h - 1.0f, w, 2.0f);
            g.fillRect (0.0f, 0.9f * h - 1.0f, w, 2.0f);
        }
    };

protected:
    static std::shared_ptr<juce::ValueTree>& obtainGuiProperties (KvJuce_UniversalPatchManager& manager)
    {
        auto& shared = manager.getGuiProperties();

        if (shared == nullptr)
            shared = std::make_shared<juce::ValueTree> (createDefaultGuiProperties());

        return shared;
    }

    void initialise()
    {
        setLookAndFeel (&lookAndFeel);
        alertManager.setLookAndFeel (&lookAndFeel);
        setOpaque (true);

        addAndMakeVisible (infoDisplay);
        infoDisplay.setOpaque (true);
        addAndMakeVisible (libraryView);
        libraryView.savingPanel = &savePanel;
        libraryView.addCollectionMenu = &directoriesPanel;
        libraryView.patchInfoDisplay = &infoDisplay;
        directoriesPanel.bottomBar = &bottomBar;
        directoriesPanel.savingPanel = &savePanel;

        connectChildren();

        logo.setName ("kvLogo");
        logo.setImage (corvane::gui::EmbeddedImages::get (KvJuce_UPB_LookAndFeel::logoImageName), juce::RectanglePlacement::centred);
        addAndMakeVisible (logo);
        addAndMakeVisible (frame);

        // A fresh account's default user patch folder, made before anything
        // offers it: the save location and the User directory.
        patchManager.prepareSaveFolder (savePanel.saveLocation);

        if (directories.size() > 1)
            patchManager.prepareSaveFolder (directories.getReference (1));

        showCurrentPatch();
        earlierWork.followLetGoWork();
    }

    void connectChildren()
    {
        auto& patches = libraryView.patchList;
        const bool saveShown = isSaveMenuVisible();
        const bool directoriesShown = (bool) guiProperties->getProperty (BrowserKeys::addCollectionVisible, false) && ! saveShown;

        libraryView.refreshButton.onClick = [this] { libraryView.refreshTask.launchThread(); };

        if (library.getSelectedEntry().isValid())
            patches.selectPatchRow (library.getSelectedEntry()[BrowserKeys::name].toString());

        patches.onDoubleClick = [this] { bottomBar.closeButton.triggerClick(); };
        libraryView.onFavouriteChanged = [this] (bool favourite, juce::ValueTree& row) { setPatchFavState (favourite, row); };
        quickSaver.save = [this] (const juce::ValueTree& patch, const juce::File& file) { return savePatchAndRefresh (patch, file); };
        quickSaver.onFavouriteWritten = [this] (const juce::String& name, bool favourite) { showFavourite (name, favourite); };

        addAndMakeVisible (bottomBar);
        bottomBar.setOpaque (true);

        if (directoriesShown)
            bottomBar.showDirectoryButtons();
        else if (saveShown)
            bottomBar.showSaveButtons();
        else
            bottomBar.showBrowseButtons();

        bottomBar.prevButton.onClick = [this] { libraryView.patchList.selectPrevious (false); };
        bottomBar.nextButton.onClick = [this] { libraryView.patchList.selectNext (false); };
        bottomBar.randomButton.onClick = [this] { libraryView.patchList.selectRandomPatch(); };
        bottomBar.auditionButton.onStateChange = [this] { auditionStateChanged(); };
        bottomBar.noteSlider.setValue (patchManager.auditionNote, juce::sendNotificationAsync);
        bottomBar.noteSlider.onValueChange = [this] { patchManager.auditionNote = (int) bottomBar.noteSlider.getValue(); };
        bottomBar.saveButton.onClick = [this]
        {
            if (bottomBar.saveButton.isQuickSave)
                doQuickSave();
            else
                doSaveAs();
        };
        bottomBar.clearBoxesButton.onClick = [this] { savePanel.clearTextFields(); };
        bottomBar.closeButton.onClick = [this] { setVisible (false); };

        addChildComponent (savePanel);
        savePanel.setOpaque (true);
        savePanel.setVisible (saveShown);
        savePanel.refreshButton.onClick = [this] { libraryView.refreshTask.launchThread(); };
        savePanel.folderButton.onClick = [this] { openDirectoriesPanel(); };
        savePanel.onDirectoryChosen = [this] (juce::String path) { directoriesPanel.setSaveLocationText (path); };
        libraryView.folderButton.onClick = [this] { openDirectoriesPanel(); };

        addChildComponent (directoriesPanel);
        directoriesPanel.setOpaque (true);
        directoriesPanel.setVisible (directoriesShown);
        // A browser opened on the panel checks, when the panel closes, the
        // list as it was when an earlier browser opened it.
        directoriesPanel.onChooseSaveFolder = [this] { savePanel.chooseDirectory(); };
        directoriesPanel.closeButton.onClick = [this]
        {
            directoriesPanel.hideMenu();
            directoriesPanelClosed();
        };
        directoriesPanel.onChangedWhileClosed = [this] { libraryView.requestRefresh(); };

        bottomBar.progChangeButton.onClick = [this] { toggleProgramChangeView(); };

        libraryView.collectionList.onRename = [this] (juce::Identifier newName, juce::Identifier oldName)
        {
            renameCollection (newName.toString(), oldName.toString());
        };
        renameTask.completionFunction = [this] { collectionRenamed(); };
        earlierWork.completionFunction = [this] { showChangedLibrary(); };

        directoriesPanel.importExport.onImportFinished = [this] (int imported, int invalid, int duplicates)
        {
            showImportAlert (imported, invalid, duplicates);
        };
        libraryView.collectionList.onExport = [this] (juce::String collection)
        {
            directoriesPanel.importExport.setSelectedCollection (collection);
            directoriesPanel.importExport.exportCollection (true);
        };
    }

    /** After a rename (the library is up to date): the columns rebuilt, the new
        collection selected (none when no entry had the old name) and the rest
        of the view as it was. */
    void collectionRenamed()
    {
        auto& collections = libraryView.collectionList;
        libraryView.rebuildLibraryColumns();
        collections.selectAndMark (0, true);
        savePanel.rebuildTagPickers();

        int row = -1;

        for (int i = 0; i < collections.getNumRowsInTree(); ++i)
            if (collections.getRowText (i) == renameTask.newName)
                row = i;

        auto saved = renameTask.savedGuiProperties.createCopy();
        saved.setProperty ("colLBState", juce::Array<juce::var> { row }, nullptr);
        libraryView.updateListboxesAfterSave (saved);
        libraryView.patchList.selectPatchRow ({});
        directoriesPanel.rebuildExportList();
    }

    /** After work an earlier browser let go has changed the library: the
        columns, the save panel's pickers and the export list built again,
        with the selections the view state holds. */
    void showChangedLibrary()
    {
        libraryView.restoreListStates();
        savePanel.rebuildTagPickers();
        directoriesPanel.rebuildExportList();
        libraryView.patchList.selectPatchRow ({});
    }

    /** Every panel shows the current patch, as if the library had just selected it. */
    void showCurrentPatch()
    {
        library.selectPatch (patchManager.getCurrentPatchName(), false);
        auto entry = library.getSelectedEntry();

        if (! entry.isValid() || ! (bool) entry.getProperty (BrowserKeys::selected))
            return;

        libraryView.patchList.patchSelected (entry);
        savePanel.patchSelected (entry);
        macroSection.patchSelected (entry);
        infoDisplay.patchSelected (entry);
    }

    /** The library view's trees and rows, and the save panel when the patch is the current one. */
    void showFavourite (const juce::String& name, bool favourite)
    {
        libraryView.favouriteChanged (name, favourite);

        if (name == patchManager.getCurrentPatchName())
            savePanel.state.setProperty (BrowserKeys::favourite, favourite ? 1 : 0, nullptr);
    }

    void auditionStateChanged()
    {
        auto& keys = patchManager.getAuditionKeyboardState();

        if (bottomBar.auditionButton.getState() == juce::Button::buttonDown)
        {
            if (auditionNotePlaying < 0)
            {
                auditionNotePlaying = patchManager.auditionNote;
                keys.noteOn (1, auditionNotePlaying, 0.5f);
            }
        }
        else
        {
            releaseAuditionNote();
        }
    }

    void releaseAuditionNote()
    {
        if (auditionNotePlaying >= 0)
            patchManager.getAuditionKeyboardState().noteOff (1, std::exchange (auditionNotePlaying, -1), 0.5f);
    }

    void refreshAfterSave (const juce::ValueTree& before)
    {
        library.saveLibrary();
        library.loadLibrary();
        libraryView.rebuildLibraryColumns();
        libraryView.collectionList.selectAndMark (0, true);
        libraryView.updateListboxesAfterSave (before);
    }

    /** The patch name in a file name the chooser returned: an extension
        goes ("Pad.xml", "Pad.txt"), but a dot followed by what no extension
        holds stays part of the name ("v1.5 Pad", "Strings 2.0"). */
    static juce::String nameTypedInChooser (const juce::File& chosen)
    {
        const auto extension = chosen.getFileExtension().substring (1);
        const bool isExtension = extension.isNotEmpty() && extension.length() <= 8
                                 && extension.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                 && extension.containsAnyOf ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        return isExtension ? chosen.getFileNameWithoutExtension() : chosen.getFileName();
    }

    void saveAsChosen (const juce::File& chosen, juce::ValueTree patch)
    {
        const auto folder = chosen.getParentDirectory();

        if (folder != savePanel.saveLocation)
        {
            savePanel.saveLocation = folder;
            directoriesPanel.setSaveLocationText (folder.getFullPathName());
        }

        const auto typed = nameTypedInChooser (chosen);

        if (typed.isEmpty())
            return;

        if (savePanel.state[BrowserKeys::name].toString() != typed)
            savePanel.state.setProperty (BrowserKeys::name, typed, nullptr);

        const juce::Component::SafePointer<KvJuce_UniversalPatchBrowser> self (this);
        withPatchName (typed, [self, chosen, folder, patch] (const juce::String& name)
        {
            if (self != nullptr)
                self->saveAsNamed (chosen, folder, name, patch);
        });
    }

    void saveAsNamed (const juce::File& chosen, const juce::File& folder, const juce::String& name, juce::ValueTree patch)
    {
        // The patch goes to "<name>.xml" beside the chosen file (a folder it
        // cannot be written into has been reported; the panel stays for another try).
        const auto target = patchManager.findSaveTarget (name, folder.getFullPathName());

        if (target == juce::File())
            return;

        patch.getChildWithName ("metadata").setProperty (BrowserKeys::name, target.getFileNameWithoutExtension(), nullptr);

        // The chooser warned only about the file it returned: any other file
        // the patch would replace is asked about here.
        if (target == chosen || ! target.existsAsFile())
        {
            saveInto (folder, patch, target);
            return;
        }

        const juce::Component::SafePointer<KvJuce_UniversalPatchBrowser> self (this);
        alertManager.createAndShowAlert ([self, folder, patch, target] (int button)
        {
            if (self != nullptr && button == 0)
                self->saveInto (folder, patch, target);
        }, "WARNING", BrowserFileChooser::replaceQuestion (target), "Replace", "Cancel", "", false, false);
    }

    /** Saves the patch into its file; outside the directories, offers to add its folder. */
    void saveInto (const juce::File& folder, const juce::ValueTree& patch, const juce::File& file)
    {
        // A failed write has been reported: the panel stays for another try.
        if (! savePatchAndRefresh (patch, file))
            return;

        hideSaveMenu();

        if (DirectoriesPanel::isDirectoryCovered (folder, directories))
            return;

        const juce::Component::SafePointer<KvJuce_UniversalPatchBrowser> self (this);
        alertManager.createAndShowAlert ([self, folder] (int button)
        {
            if (self == nullptr || button != 0)
                return;

            self->directoriesPanel.addDirectory (folder);
            self->libraryView.refreshTask.launchThread();
            self->hideSaveMenu();
        }, "WARNING", addDirectoryQuestion, "Yes", "No", "", false, false);
    }

public:
    static constexpr const char* addDirectoryQuestion =
        "Could not find the directory for your newly saved patch. Would you like to add this directory now?\n"
        " This process will rescan all patches.";

protected:
    juce::AffineTransform transform;
    std::shared_ptr<juce::ValueTree> browserProps;
    KvJuce_UPB_LookAndFeel lookAndFeel;
    KvJuce_UPB_AlertManager alertManager;
    KvJuce_UniversalPatchManager& patchManager;
    KvJuce_UPB_MDL_Manager& library;
    juce::Array<juce::File>& directories;
    std::shared_ptr<juce::ValueTree> guiProperties;
    KvJuce_UPB_MacroSection macroSection;
    InfoDisplay infoDisplay;
    PatchLibrary libraryView;
    SavePanel savePanel;
    BottomBar bottomBar;
    DirectoriesPanel directoriesPanel;
    juce::ImageComponent logo;
    NativeBrowserFileChooser fileChooser;
    KvJuce_UPB_QuickSave quickSaver;
    // Destroyed before the panels its completion refreshes; a running rename
    // finishes alone on the library's background work.
    ThreadTasks::RenameCollectionTask renameTask { &alertManager, &library.getBackgroundWork() };
    // Follows work an earlier browser let go; starts none of its own.
    ThreadTasks::FunctionTask earlierWork { {}, &alertManager, &library.getBackgroundWork() };
    BrowserBorder frame;
    int auditionNotePlaying = -1;

private:
    JUCE_DECLARE_NON_COPYABLE (KvJuce_UniversalPatchBrowser)
};
