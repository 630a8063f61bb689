/*
 * Lists the library's collections and runs the panel's export, import and delete actions on the
 * one held in selectedCollection. Export asks for a file, may ask before replacing a second file,
 * then writes the collection from the library tree in memory. Import hands an archive to
 * importTask as work prepared by the library and imports a collection file on the spot; both paths
 * end in finishImport. Delete asks, may ask about an expansion archive, deletes the entries,
 * refreshes the list and warns about duplicates left behind. Every asynchronous answer holds a
 * weak reference, so a panel destroyed meanwhile ignores it.
 */
#include "browser/gui/KvJuce_UPB_ImpExp_Collection.h"

#include "browser/KvJuce_UPB_CollectionAlerts.h"
#include "browser/KvJuce_UPB_CollectionFile.h"
#include "browser/gui/KvJuce_UPB_AlertManager.h"
#include "core/ErrorChannel.h"
#include "library/Lyrn2_MDL_Manager.h"

namespace
{
/** Whether the error channel heard anything while it lives (the library
    reports on the message thread, so the listener hears it at once). */
struct ReportWatch : private corvane::ErrorChannel::Listener
{
    // With a null channel nothing is registered and reported stays false.
    explicit ReportWatch (corvane::ErrorChannel* channelToWatch) : channel (channelToWatch)
    {
        if (channel != nullptr)
            channel->addListener (this);
    }

    // Unregisters when the scope ends, so the channel never calls a destroyed watch.
    ~ReportWatch() override
    {
        if (channel != nullptr)
            channel->removeListener (this);
    }

    // Any report sets the flag, whatever its text. It is never reset.
    void errorReported (const juce::String&) override { reported = true; }

    corvane::ErrorChannel* channel;
    bool reported = false;
};
} // namespace

// importTask gets the library's background work only when a library is given; otherwise it gets
// null.
KvJuce_UPB_ImpExp_Collection::KvJuce_UPB_ImpExp_Collection (KvJuce_UPB_MDL_Manager* library, const juce::String&,
                                                            juce::Array<juce::File>&, KvJuce_UPB_AlertManager& alerts,
                                                            corvane::ErrorChannel* errorChannel)
    : alertManager (alerts), mdlManager (library), errors (errorChannel),
      importTask (importTitle, &alerts, library != nullptr ? &library->getBackgroundWork() : nullptr)
{
    // A click sets the name directly. The list box's own selection is tracked separately and is
    // checked only by exportCollection.
    collectionList.onItemClicked = [this] (const juce::String& collection) { selectedCollection = collection; };

    for (auto* c : std::initializer_list<juce::Component*> { &collectionList, &header, &footer, &exportButton, &importButton, &deleteButton })
        addAndMakeVisible (c);

    // Passing false means the button also needs a selected row, not just a remembered name.
    exportButton.onClick = [this] { exportCollection (false); };
    importButton.onClick = [this] { importCollection(); };
    deleteButton.onClick = [this] { askToDeleteSelectedCollection(); };
}

KvJuce_UPB_ImpExp_Collection::~KvJuce_UPB_ImpExp_Collection() = default;

void KvJuce_UPB_ImpExp_Collection::setSelectedCollection (const juce::String& collection)
{
    selectedCollection = collection;
}

void KvJuce_UPB_ImpExp_Collection::refreshCollectionList()
{
    // Rebuilds the tree one child per collection name, typed by that name, so the row lookup below
    // searches the new list.
    collectionsTree.removeAllChildren (nullptr);

    // An entry without a collection adds no row: a type cannot be empty.
    if (mdlManager != nullptr)
        for (const auto& name : KvJuce_UPB_CollectionFile::collectionNames (mdlManager->getLibraryTree()))
            collectionsTree.appendChild (juce::ValueTree (juce::Identifier (name)), nullptr);

    // A collection that has gone (deleted, renamed) is no longer the one to act on.
    const auto row = collectionList.rowOf (selectedCollection);

    // A name that is no longer listed is dropped, so the next export or delete shows the "no
    // selection" alert.
    if (row < 0)
        selectedCollection.clear();

    // The row count is updated first, or selectRow would reject rows added by this rebuild.
    collectionList.updateContent();

    if (row >= 0)
        collectionList.selectRow (row);
    else
        collectionList.deselectAllRows();

    collectionList.triggerAsyncUpdate();
}

//==============================================================================
void KvJuce_UPB_ImpExp_Collection::exportCollection (bool skipListCheck)
{
    // setSelectedCollection can set a name with no row selected. skipListCheck lets such a name be
    // exported.
    if (selectedCollection.isEmpty() || (! skipListCheck && collectionList.getNumSelectedRows() == 0))
    {
        showErrorMessage (KvJuce_UPB_CollectionAlerts::noSelection, {}, {});
        return;
    }

    // Copied so the chooser's answer exports the collection asked about, even if the selection
    // changes while the dialog is open.
    const auto collection = selectedCollection;
    const juce::WeakReference<KvJuce_UPB_ImpExp_Collection> self (this);

    exportChooser.saveFile ("Export your collection: " + collection,
                            juce::File::createLegalFileName (collection) + KvJuce_UPB_CollectionFile::fileExtension, {},
                            [self, collection] (const juce::File& chosen)
                            {
                                // An empty path means the chooser was cancelled.
                                if (self != nullptr && chosen.getFullPathName().isNotEmpty())
                                    self->exportToFile (chosen, collection);
                            });
}

void KvJuce_UPB_ImpExp_Collection::exportToFile (const juce::File& chosen, const juce::String& collection)
{
    if (mdlManager == nullptr)
        return;

    // The export goes to "<name>.lyr4Col" beside the chosen file. The chooser
    // warned only about the file it returned: any other file the export
    // would replace is asked about here.
    const auto file = KvJuce_UPB_CollectionFile::exportFileFor (chosen);

    // When the export target is the chosen file itself, or nothing exists there yet, there is
    // nothing to ask about.
    if (file == chosen || ! file.existsAsFile())
    {
        writeExport (chosen, collection);
        return;
    }

    const juce::WeakReference<KvJuce_UPB_ImpExp_Collection> self (this);

    alertManager.createAndShowAlert ([self, chosen, collection] (int button)
    {
        // Button 0 is "Replace". Any other answer writes nothing.
        if (self != nullptr && button == 0)
            self->writeExport (chosen, collection);
    }, "WARNING", BrowserFileChooser::replaceQuestion (file), "Replace", "Cancel", "", false, false);
}

void KvJuce_UPB_ImpExp_Collection::writeExport (const juce::File& chosen, const juce::String& collection)
{
    if (mdlManager == nullptr)
        return;

    // Set before the write and whatever its outcome, so getExportName reports the last attempted
    // name.
    exportName = KvJuce_UPB_CollectionFile::nameForFile (chosen);
    // Written whole or not at all; a failure reaches the user through the channel.
    KvJuce_UPB_CollectionFile::exportToChosenFile (mdlManager->getLibraryTree(), collection, chosen, errors);
}

//==============================================================================
void KvJuce_UPB_ImpExp_Collection::importCollection()
{
    const juce::WeakReference<KvJuce_UPB_ImpExp_Collection> self (this);

    importChooser.openFile ("Import a collection", KvJuce_UPB_CollectionFile::importPattern, [self] (const juce::File& chosen)
    {
        // An empty file name means the chooser was cancelled.
        if (self != nullptr && chosen.getFileName().isNotEmpty())
            self->importFile (chosen);
    });
}

void KvJuce_UPB_ImpExp_Collection::importFile (const juce::File& file)
{
    if (mdlManager == nullptr)
        return;

    // Shared because the prepared work fills it on the worker and the completion reads it later.
    auto outcome = std::make_shared<KvJuce_UPB_MDL_Manager::ImportOutcome>();

    // Work is returned only for imports that must run on the task, such as archives. A null result
    // falls through to the synchronous import below.
    if (auto work = mdlManager->prepareImport (file, outcome))
    {
        // While a previous archive import is still running, this one is dropped and no alert is
        // shown.
        if (importTask.isBusy())
            return;

        importTask.workFunction = [work] { return work; };
        importTask.completionFunction = [this, file, outcome] { finishImport (file, *outcome); };
        importTask.launchThread();
        return;
    }

    {
        // Scoped so that only reports made during this import count. finishImport uses the flag to
        // avoid adding a second alert to the library's own report.
        ReportWatch watch (errors);
        outcome->result = mdlManager->importCollection (file, outcome->imported, outcome->invalid, outcome->duplicates);
        outcome->reported = watch.reported;
    }

    finishImport (file, *outcome);
}

void KvJuce_UPB_ImpExp_Collection::finishImport (const juce::File& file, const KvJuce_UPB_MDL_Manager::ImportOutcome& outcome)
{
    // Stored before the alert decision, so it holds the count even for imports that end in an
    // alert.
    importedCount = outcome.imported;

    // With an alert nothing else happens. Without one, the shell gets the counts only when the
    // result counts as success; a failure the library already reported ends silently here.
    if (const auto alert = KvJuce_UPB_CollectionAlerts::forImportResult (outcome.result, file, outcome.reported))
        showAlert (alert->title, alert->message);
    else if (KvJuce_UPB_CollectionAlerts::importSucceeded (outcome.result) && onImportFinished != nullptr)
        onImportFinished (outcome.imported, outcome.invalid, outcome.duplicates);
}

//==============================================================================
void KvJuce_UPB_ImpExp_Collection::askToDeleteSelectedCollection()
{
    // Without a name, the same "no selection" alert as export is shown.
    if (selectedCollection.isEmpty())
    {
        showErrorMessage (KvJuce_UPB_CollectionAlerts::noSelection, {}, {});
        return;
    }

    // The answer deletes the collection asked about, whatever is selected by then.
    const juce::WeakReference<KvJuce_UPB_ImpExp_Collection> self (this);

    alertManager.createAndShowAlert ([self, collection = selectedCollection] (int button)
    {
        if (self != nullptr && button == 0)
            self->deleteNamedCollection (collection);
    }, KvJuce_UPB_CollectionAlerts::deleteTitle, KvJuce_UPB_CollectionAlerts::deleteMessage, "Delete", "Cancel", "", false, false);
}

void KvJuce_UPB_ImpExp_Collection::deleteSelectedCollection()
{
    deleteNamedCollection (selectedCollection);
}

void KvJuce_UPB_ImpExp_Collection::deleteNamedCollection (const juce::String& collection)
{
    // Both checks are needed because deleteCollection dereferences mdlManager without checking it.
    if (collection.isEmpty() || mdlManager == nullptr)
        return;

    // The library asks about an expansion's archive while it deletes, and
    // needs the answer at once: the question is asked here first.
    const auto* instrumentLibrary = dynamic_cast<Lyrn2_MDL_Manager*> (mdlManager);
    const auto names = KvJuce_UPB_CollectionFile::entryNames (mdlManager->getLibraryTree(), collection);
    const auto stem = instrumentLibrary != nullptr ? instrumentLibrary->archiveDeletedWith (names) : juce::String();

    if (stem.isEmpty())
    {
        deleteCollection (collection, false);
        return;
    }

    const auto question = KvJuce_UPB_CollectionAlerts::archiveQuestion (stem);
    const juce::WeakReference<KvJuce_UPB_ImpExp_Collection> self (this);

    // Both answers delete the collection. "Yes" (button 0) also deletes the archive, and any other
    // button keeps it.
    alertManager.createAndShowAlert ([self, collection] (int button)
    {
        if (self != nullptr)
            self->deleteCollection (collection, button == 0);
    }, question.title, question.message, "Yes", "No", "", false, false);
}

void KvJuce_UPB_ImpExp_Collection::deleteCollection (const juce::String& collection, bool withArchive)
{
    // Names are unique in the library: these are the collection's own entries.
    const auto names = KvJuce_UPB_CollectionFile::entryNames (mdlManager->getLibraryTree(), collection);
    // A duplicate the last scan found has no entry, so the delete leaves it:
    // the user is told, or it would bring the collection back unexplained.
    const auto duplicates = mdlManager->getDuplicateList();

    if (auto* instrumentLibrary = dynamic_cast<Lyrn2_MDL_Manager*> (mdlManager))
    {
        // Replaces the library's confirmation callback for the length of deletePatches with the
        // answer already given, then restores the previous one. The question asked during the
        // delete is thus answered at once.
        const juce::ScopedValueSetter<std::function<bool (const juce::String&)>> answer (
            instrumentLibrary->confirmArchiveDeletion, [withArchive] (const juce::String&) { return withArchive; });
        instrumentLibrary->deletePatches (names, true);
    }
    else
    {
        mdlManager->deletePatches (names, true);
    }

    // Drops the deleted collection from the list. If it was selected, the selection is cleared
    // too.
    refreshCollectionList();

    if (const auto left = KvJuce_UPB_CollectionFile::filesOfCollection (duplicates, collection); ! left.isEmpty())
    {
        const auto alert = KvJuce_UPB_CollectionAlerts::filesLeftAfterDelete (collection, left);
        showAlert (alert.title, alert.message);
    }
}

//==============================================================================
void KvJuce_UPB_ImpExp_Collection::showErrorMessage (int code, const juce::String& instrument, const juce::String& name)
{
    // A code with no alert shows nothing.
    if (const auto alert = KvJuce_UPB_CollectionAlerts::forCode (code, instrument, name))
        showAlert (alert->title, alert->message);
}

void KvJuce_UPB_ImpExp_Collection::showAlert (const juce::String& title, const juce::String& message)
{
    // The alert has no callback and a single "OK" button.
    alertManager.createAndShowAlert ({}, title, message, "OK", "", "", false, false);
}

void KvJuce_UPB_ImpExp_Collection::resized()
{
    // Places each child by fractions of the panel. In a 400×300 panel the list spans y 30 to 270,
    // and the three 80-wide buttons start at x 40, 160 and 280.
    const auto place = [this] (juce::Component& c, float x, float y, float w, float h)
    {
        c.setBounds (getLocalBounds().getProportion (juce::Rectangle<float> (x, y, w, h)));
    };

    place (collectionList, 0.0f, 0.1f, 1.0f, 0.8f);
    place (footer, 0.0f, 0.9f, 1.0f, 0.1f);
    place (header, 0.0f, 0.0f, 1.0f, 0.1f);
    place (exportButton, 0.1f, 0.915f, 0.2f, 0.07f);
    place (importButton, 0.4f, 0.915f, 0.2f, 0.07f);
    place (deleteButton, 0.7f, 0.915f, 0.2f, 0.07f);
}
