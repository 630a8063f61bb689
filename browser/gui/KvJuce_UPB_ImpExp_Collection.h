#pragma once

#include "browser/FunctionTask.h"
#include "browser/gui/ExportListBox.h"
#include "browser/gui/KvJuce_UPB_ListHeader.h"
#include "browser/gui/NativeBrowserFileChooser.h"

#include <functional>

#include "library/KvJuce_UPB_MDL_Manager.h"

class KvJuce_UPB_AlertManager;
namespace corvane { class ErrorChannel; }

/** The right-hand part of the directories panel: the library's collections
    with "Export" (one collection file of the selected collection's patches),
    "Import" (a collection file or a sample-bank archive, through the
    metadata library) and "Delete" (the selected collection's patches to the
    trash, after a question).

    Every failure gives one alert: the library's own reports reach the user
    through the error channel, so the coded alerts appear only when the
    library said nothing. Exports read the library in memory, not its file.
    A sample archive is imported on a busy task's worker (it is checked,
    copied and its factory patches read there), a collection file at once.
    Message thread only. */
class KvJuce_UPB_ImpExp_Collection : public juce::Component
{
public:
    KvJuce_UPB_ImpExp_Collection (KvJuce_UPB_MDL_Manager* library, const juce::String& libraryFilePath,
                                  juce::Array<juce::File>& directories, KvJuce_UPB_AlertManager& alertManager,
                                  corvane::ErrorChannel* errors);
    ~KvJuce_UPB_ImpExp_Collection() override;

    /** Set by the shell: the import's counts, for its summary and the refresh. */
    std::function<void (int imported, int invalid, int duplicates)> onImportFinished;

    /** Asks for the file and writes the selected collection into it; without
        skipListCheck a row of the list must be selected too. */
    void exportCollection (bool skipListCheck);
    /** Asks for a collection file or an archive and imports it. */
    void importCollection();
    /** One row per collection of the library, in library order. */
    void refreshCollectionList();
    /** The delete button: without a selection the "select a collection"
        alert, else the question, and on "Delete" the deletion. */
    void askToDeleteSelectedCollection();

    /** Imports the chosen file (the import chooser's answer): a sample
        archive behind the busy alert, a collection at once. */
    void importFile (const juce::File& file);
    /** Writes the collection to the file chosen for it (the export chooser's
        answer), asking first when that would replace a file the chooser did
        not warn about. */
    void exportToFile (const juce::File& chosen, const juce::String& collection);
    /** Deletes the selected collection's patches, asking first whether an
        expansion's archive goes with them. */
    void deleteSelectedCollection();

    /** The collection the next export or delete acts on (the shell hands it
        one from the collection column's "Export"). */
    void setSelectedCollection (const juce::String& collection);
    const juce::String& getSelectedCollection() const noexcept { return selectedCollection; }
    const juce::String& getExportName() const noexcept         { return exportName; }

    void resized() override;

private:
    KvJuce_UPB_AlertManager& alertManager;
    KvJuce_UPB_MDL_Manager* mdlManager;
    juce::ValueTree collectionsTree { "expVT" };
    juce::String exportName, selectedCollection;
    corvane::ErrorChannel* errors;
    int importedCount = 0;
    NativeBrowserFileChooser exportChooser, importChooser;

public:
    /** The busy task an archive import runs on. */
    ThreadTasks::FunctionTask importTask;
    static constexpr const char* importTitle = "IMPORTING...";

    ExportListBox collectionList { &collectionsTree };
    KvJuce_UPB_ListHeader header { "IMPORT/EXPORT COLLECTION" }, footer { {} };
    juce::TextButton exportButton { "Export" }, importButton { "Import" }, deleteButton { "Delete" };

private:
    void finishImport (const juce::File& file, const KvJuce_UPB_MDL_Manager::ImportOutcome& outcome);
    void showErrorMessage (int code, const juce::String& instrument, const juce::String& name);
    void showAlert (const juce::String& title, const juce::String& message);
    void writeExport (const juce::File& chosen, const juce::String& collection);
    /** Deletes the collection's patches, asking first whether an expansion's archive goes with them. */
    void deleteNamedCollection (const juce::String& collection);
    void deleteCollection (const juce::String& collection, bool withArchive);

    JUCE_DECLARE_WEAK_REFERENCEABLE (KvJuce_UPB_ImpExp_Collection)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvJuce_UPB_ImpExp_Collection)
};
