#pragma once

#include "library/KvJuce_UniversalPatchManager.h"
#include "library/Pellar4_kvlCPTFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

/** Lists the installed sample banks and loads a layer's instrument in the background.

    The library side: scans the bank folders for archives, keeps a reader for
    each valid one and builds the library tree "BankManager" with one "bank"
    child per instrument folder that both an archive and the bank catalogue list.

    Threads: init() may run on any thread. It builds a complete new scan (the
    archives, held by shared ownership, and the bank list) and swaps it in at
    once for the lookups, which any thread may call. The trees the GUI sees
    (library, browse list, selection) change only on the message thread: a
    scan made elsewhere is published there. */
class Lyrn2_BankManager : public juce::ValueTree::Listener,
                          public KvJuce_UniversalPatchManager::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void bankLoadStarted (Lyrn2_BankManager*) {}
        virtual void onLoadError (Lyrn2_BankManager*) {}
        virtual void layerBankLoaded (Lyrn2_BankManager*, int /*layer*/) {}
        virtual void bankLibraryChanged() {}
        virtual void bankLoadsFinished (Lyrn2_BankManager*) {}
    };

    /** An archive that failed to open, or the catalogue, with the reason. */
    struct ScanProblem
    {
        juce::String path;
        juce::String message;
    };

    using Archive = std::shared_ptr<Pellar4_kvlCPTFile>;

    Lyrn2_BankManager (juce::StringArray bankFolders, juce::UndoManager& undoManager);
    ~Lyrn2_BankManager() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The patch and bank folders of the props file (or the defaults), as paths. */
    static juce::StringArray loadGlobalDirectoryList();

    /** Rescans the folders and rebuilds the library; listeners then hear
        bankLibraryChanged on the message thread. */
    void init();

    void setBankFolders (juce::StringArray folders);
    juce::StringArray getBankFolders() const;

    //==============================================================================
    /** Message thread only. */
    juce::ValueTree& getLibrary() noexcept         { return library; }
    juce::ValueTree& getBrowseList() noexcept      { return browseList; }
    juce::ValueTree& getSelectionTree() noexcept   { return selection; }

    /** The catalogue as the last scan read it (invalid when missing or unreadable). */
    juce::ValueTree getCatalogue() const;
    /** Broken archives and catalogue trouble found by the last scan, in scan order. */
    std::vector<ScanProblem> getScanProblems() const;

    /** The distinct values of one property over all banks; ";"-separated
        values count as several. */
    juce::StringArray getBankPropertyValues (const juce::Identifier& property) const;
    juce::String getCptForPath (const juce::String& path) const;
    bool isBankAvailable (const juce::ValueTree& bank) const;
    bool isPathAvailable (const juce::String& path) const;
    bool arePatchInstrumentsAvailable (const juce::ValueTree& patch) const;

    /** The archive a bank's "cpt" names, shared so that it outlives a rescan
        while a load job reads it; null when none. */
    Archive getArchive (const juce::String& cpt) const;

    /** Archive name: the file name up to its first "." ("EmptyCPTFile" is its own). */
    static juce::String getArchiveName (const juce::String& path);
    /** Archive stem: the file name without its extension. */
    static juce::String getArchiveStem (const juce::String& path);

    static constexpr const char* mainLibraryMarker = "Library/Strata/Bass/01_StrataBass_C.aif";
    static constexpr const char* mainLibraryName = "Library";

    /** The layer's sample files, one block per root note in root order (null for a
        missing entry). A synthesiser reads its own layer's list in layerBankLoaded,
        then deletes the blocks and empties it. */
    juce::OwnedArray<juce::MemoryBlock>& getLayerSamples (int layer) noexcept { return layerSamples[layer == 0 ? 0 : 1]; }

private:
    juce::OwnedArray<juce::MemoryBlock> layerSamples[2];

    struct Scan
    {
        std::vector<Archive> archives;
        std::map<juce::String, Archive> archiveMap;
        juce::ValueTree banks { "BankManager" };
        juce::ValueTree catalogue;
        std::vector<ScanProblem> problems;
    };

    std::shared_ptr<const Scan> scanAndBuild (juce::StringArray& folders) const;
    static juce::StringArray getArchiveFolders (const Scan& scan, const juce::String& archiveName);
    std::shared_ptr<const Scan> currentScan() const;
    void applyToTrees (const Scan& scan);
    void notifyListeners (const std::function<void (Listener&)>& call);
    void postLibraryChanged();

    juce::UndoManager& undo;

    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    mutable std::mutex scanLock;
    juce::StringArray bankFolders;
    std::shared_ptr<const Scan> scan;

    juce::ValueTree library { "BankManager" };
    juce::ValueTree browseList;
    juce::ValueTree selection { "reset" };

    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_BankManager)
};
