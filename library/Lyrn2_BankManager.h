#pragma once

#include "library/KvJuce_UniversalPatchManager.h"
#include "library/Pellar4_kvlCPTFile.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** Lists the installed sample banks and loads a layer's instrument in the background.

    The library side: scans the bank folders for archives, keeps a reader for
    each valid one and builds the library tree "BankManager" with one "bank"
    child per instrument folder that both an archive and the bank catalogue list.

    The loading side: a layer's bank is the library child flagged "selected-a"
    (layer A) or "selected-b" (layer B). A flag change queues a job on the
    one-thread pool "Pool" that reads the bank's sample files whole into the
    layer's sample list and hands them to the listeners (the synthesisers) on
    that thread; the newest request of a layer replaces its queued ones.

    Threads: init() may run on any thread. It builds a complete new scan (the
    archives, held by shared ownership, and the bank list) and swaps it in at
    once for the lookups, which any thread may call; a scan asked to stop
    (at any entry of the folders) is dropped whole. The pool's thread is
    joined, without a time limit, before the manager goes. The trees the GUI sees
    (library, browse list, selection) change only on the message thread: a
    scan made elsewhere is published there. Selection happens on the message
    thread; the sample lists belong to the pool thread.

    Listeners: the list has its own lock, held only to read or change the
    list, never while a listener is called. A notification on the pool thread
    (layerBankLoaded, which decodes a whole bank in a synthesiser) therefore
    never holds up addListener, removeListener or a notification on the
    message thread (stepBank and selectBank notify bankLoadStarted). The one
    wait: removeListener waits while that same listener is being called on
    another thread, so that no listener is called after its removal has
    returned. */
class Lyrn2_BankManager : public juce::ValueTree::Listener,
                          public KvJuce_UniversalPatchManager::Listener,
                          private juce::Timer
{
public:
    /** Told last registered first. A listener removed during a sweep is
        not called by it any more; one added during it is not visited. Two
        sweeps on different threads may call one listener at the same time
        (layerBankLoaded on the pool thread, the others on the message thread). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A layer's selection changed and its job was queued (message thread). */
        virtual void bankLoadStarted (Lyrn2_BankManager*) {}
        /** A bank asked for could not be selected, or a load could not read all
            of its samples (message thread). */
        virtual void onLoadError (Lyrn2_BankManager*) {}
        /** The layer's sample list was replaced or emptied (pool thread). */
        virtual void layerBankLoaded (Lyrn2_BankManager*, int /*layer*/) {}
        /** The library was rebuilt (message thread). */
        virtual void bankLibraryChanged() {}
        /** No load is queued or running any more (message thread). */
        virtual void bankLoadsFinished (Lyrn2_BankManager*) {}
    };

    /** An archive that failed to open, or the catalogue, with the reason. */
    struct ScanProblem
    {
        juce::String path;
        juce::String message;
    };

    using Archive = std::shared_ptr<Pellar4_kvlCPTFile>;
    using SampleList = juce::OwnedArray<juce::MemoryBlock>;

    /** Reads a bank's samples into its layer's list ("LoadBank"), or empties
        the layer when it carries no bank ("ClearBank"). Built on the message
        thread, run on the pool thread. */
    class LoadBankJob : public juce::ThreadPoolJob
    {
    public:
        LoadBankJob (Lyrn2_BankManager& manager, int layer, const juce::ValueTree& bank);

        JobStatus runJob() override;

        int getLayer() const noexcept                { return layer; }
        juce::int64 getCreationTime() const noexcept { return creationTime; }
        const juce::ValueTree& getBank() const noexcept { return bank; }

    protected:
        Lyrn2_BankManager& manager;
        const int layer;
        const juce::ValueTree bank;
        const juce::int64 creationTime;

    private:
        // Read here on the message thread: the pool thread never reads a tree.
        const juce::String path, cpt;
    };

    class ClearBankJob : public LoadBankJob
    {
    public:
        ClearBankJob (Lyrn2_BankManager& manager, int layer);
        JobStatus runJob() override;
    };

    /** Picks a layer's jobs that have not started. */
    class JobSelector : public juce::ThreadPool::JobSelector
    {
    public:
        bool isJobSuitable (juce::ThreadPoolJob* job) override;
        int layer = 0;
    };

    Lyrn2_BankManager (juce::StringArray bankFolders, juce::UndoManager& undoManager);
    ~Lyrn2_BankManager() override;

    /** Any thread; never waits for a notification. */
    void addListener (Listener* listener);
    /** Any thread. Returns once no call of the listener is under way on
        another thread (a call on this thread, the one removing itself, is
        not waited for); no call of it starts after that. */
    void removeListener (Listener* listener);

    /** The patch and bank folders of the props file (or the defaults), as paths. */
    static juce::StringArray loadGlobalDirectoryList();

    /** Rescans the folders and rebuilds the library; listeners then hear
        bankLibraryChanged on the message thread. shouldStop (may be empty)
        is asked at every entry the scan meets in the folders and before each
        archive is read: when it answers true the scan is dropped, nothing
        changes and init answers false. */
    bool init (const std::function<bool()>& shouldStop = {});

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

    /** What the last scan found, one line per archive file (describeArchive,
        broken ones too) and one for the catalogue's content: the library
        compares them with those it was built from. */
    juce::StringArray getContentLines() const;
    /** An archive file's line: its name and size. */
    static juce::String describeArchive (const juce::String& fileName, juce::int64 size);

    /** The distinct values of one property over all banks; ";"-separated
        values count as several. */
    juce::StringArray getBankPropertyValues (const juce::Identifier& property) const;
    /** The parts of one bank's property value: the value itself when it holds
        no ";", else its ";"-separated parts, each without a surrounding quote
        mark and not trimmed; empty parts are dropped. The bank browser filters
        by the same parts that its columns list. */
    static juce::StringArray splitPropertyValue (juce::String value);
    /** The distinct parts of one property over the "bank" children of a tree,
        in order of first appearance. */
    static juce::StringArray collectPropertyValues (const juce::ValueTree& banks, const juce::Identifier& property);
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

    //==============================================================================
    /** Makes the bank with this path the layer's bank, or empties the layer for
        an empty path; false when no available bank has the path. cpt is not used
        for the match. Message thread. */
    bool selectBank (const juce::String& cpt, const juce::String& path, int layer);
    /** Selects the bank delta places from the layer's bank in the browse list
        (its first bank when the layer's is not listed); nothing past either
        end or when the browse list is empty. */
    void stepBank (int layer, int delta);
    /** The library child flagged for the layer; invalid when it has none. */
    juce::ValueTree getSelectedBank (int layer) const;
    /** "BankManager" {"Layer" {"id" "LayerAInstrument", "path", "cpt"}, the same
        for B}: each layer's bank reference, which is the bank last chosen for
        it, installed or not. A patch naming a bank that is missing, or a
        refresh that drops the flags, leaves the reference as it was, so a save
        writes what the patch had. Any thread. */
    juce::ValueTree getLayerState() const;
    /** Selects a patch's "LayerAInstrument" and "LayerBInstrument"; one
        onLoadError when either cannot be selected. */
    void selectPatchInstruments (const juce::ValueTree& patch);
    /** Tells every listener onLoadError, on this thread. */
    void notifyLoadError();
    /** Moves every archive in the bank folders with this stem to the recycle
        bin (never deleting one for good, and never the main library's), then
        rebuilds the library. The archives that could not be moved. */
    juce::StringArray deleteBank (const juce::String& stem);

    /** Where scan problems go: the present scan's at once, every later
        scan's when it is made. */
    void setErrorChannel (corvane::ErrorChannel* channel);

    /** The patch manager whose current patch patchLoaded() reads. */
    void setPatchManager (KvJuce_UniversalPatchManager* manager) noexcept { patchManager = manager; }
    void patchLoaded() override;

    /** The layer's samples, one block per sample file in bank order (null for
        one that could not be read). Pool thread only: a synthesiser takes them
        inside layerBankLoaded, then deletes the blocks and empties the list. */
    SampleList& getLayerSamples (int layer) noexcept { return layerSamples[layer == 1 ? 1 : 0]; }
    static void deleteSampleBlocks (SampleList& samples) { samples.clear (true); }

    /** Jobs queued or running. */
    int getNumPendingJobs() const { return pool->getNumJobs(); }

    static constexpr const char* mainLibraryMarker = "Library/Strata/Bass/01_StrataBass_C.aif";
    static constexpr const char* mainLibraryName = "Library";

private:
    struct Scan
    {
        std::vector<Archive> archives;
        std::map<juce::String, Archive> archiveMap;
        juce::ValueTree banks { "BankManager" };
        juce::ValueTree catalogue;
        std::vector<ScanProblem> problems;
        juce::StringArray contentLines;
        juce::StringArray folders; // what was scanned, for the report of an empty library
    };

    /** Null when shouldStop stopped it. */
    std::shared_ptr<const Scan> scanAndBuild (juce::StringArray& folders, const std::function<bool()>& shouldStop = {}) const;
    static juce::StringArray getArchiveFolders (const Scan& scan, const juce::String& archiveName);
    std::shared_ptr<const Scan> currentScan() const;
    void applyToTrees (const Scan& scan);
    void notifyListeners (const std::function<void (Listener&)>& call);
    void postLibraryChanged();
    void postToListeners (std::function<void (Listener&)> call);
    void reportProblems (const Scan& scan) const;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void setReference (int layer, const juce::String& path, const juce::String& cpt);
    void timerCallback() override;
    void queueJob (LoadBankJob* job);
    void replaceLayerSamples (int layer, SampleList& samples);

    juce::UndoManager& undo;

    // Guards the list and the calls under way; never held during a call.
    std::mutex listenerLock;
    std::condition_variable callEnded;
    juce::Array<Listener*> listeners;

    struct CallInProgress
    {
        Listener* listener;
        std::thread::id thread;
    };

    std::vector<CallInProgress> callsInProgress;

    mutable std::mutex scanLock;
    juce::StringArray bankFolders;
    std::shared_ptr<const Scan> scan;

    juce::ValueTree library { "BankManager" };
    juce::ValueTree browseList;
    juce::ValueTree selection { "reset" };

    struct Reference
    {
        juce::String path, cpt;
    };

    // Written on the message thread, read by hosts asking for the state.
    mutable std::mutex referenceLock;
    Reference references[2];

    SampleList layerSamples[2];
    KvJuce_UniversalPatchManager* patchManager = nullptr;
    std::atomic<corvane::ErrorChannel*> errors { nullptr };

    JobSelector jobSelector;
    std::unique_ptr<juce::ThreadPool> pool;
    // The pool's one thread, so that the manager can wait for it to end: the
    // pool's own destructor gives up after half a second and kills it, which
    // would leave it running our code after we have gone.
    juce::Thread* poolThread = nullptr;

    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    // Tests hold the pool thread to queue requests behind a load in progress,
    // and count the listeners an editor leaves behind.
    friend struct BankManagerTestAccess;
    friend struct ListenerCountTestAccess;

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_BankManager)
};
