#pragma once

#include "browser/KvJuce_BackgroundWork.h"
#include "core/FolderWalk.h"
#include "core/ListenerArray.h"
#include "library/ContentFingerprint.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvane { class ErrorChannel; }

/** The metadata library: one "Patch" entry per indexed patch file (the patch's
    metadata, its "path" and its tags as "timbres0".., "types0"..), in the tree
    "MD_LIB", kept in the library file without the run-time "selected" flags.

    Selecting an entry (setting its "selected" to true) tells the listeners
    patchSelected; the patch manager, a listener, then loads the entry's file.
    Message thread, except rebuild(), which may also run on a task's worker
    thread: it builds the new library aside and hands it to the message
    thread, which puts it in place and saves it. A rebuild that was asked to
    stop before it had read every file changes neither the library nor its
    file. The library records the directory list it was built from, so that
    a start finds folders listed since and scans them. The browser's long jobs run on this library's background work,
    which the library's owner finishes (joining them and running what they
    delivered) before it goes. */
class KvJuce_UPB_MDL_Manager : public juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void patchSelected (juce::ValueTree& /*entry*/) {}
        virtual void entryChanged (juce::ValueTree& /*entry*/) {}
        /** Entries were removed. The entry given is the last one removed, no
            longer in the library, or invalid when none was: listeners read
            the library itself instead. */
        virtual void patchesDeleted (juce::ValueTree& /*entry*/) {}
    };

    /** What importCollection answers. */
    enum ErrorFlag
    {
        noError = 0,
        wrongInstrument = 1,      // made for another instrument
        notACollection = 2,       // missing, unreadable, truncated or another kind of file
        noUserDirectory = 3,      // directory list entry 1 is no existing folder
        collectionExists = 4,     // the library has that collection, or that archive is installed
        noCollectionSelected = 5, // the browser's own
        importFailed = 6          // an archive that does not open or could not be moved
    };

    KvJuce_UPB_MDL_Manager (juce::File libraryFile, juce::UndoManager* undoManager);
    ~KvJuce_UPB_MDL_Manager() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    /** Reads the library file; entries whose files have gone are dropped (and
        the file rewritten). A file that exists but cannot be read leaves the
        library empty; a copy of it is kept and the error channel told. False
        when the library did not come from the file (missing or unreadable). */
    bool loadLibrary();

    /** Writes the library (without "selected"); false when that failed.
        Other instances share the file: when one of them has written it since
        this one last read or wrote it, what is written is that file with this
        library's own changes since put over it, so that no instance undoes
        another's: an entry added, replaced or removed goes over whole, an
        entry's property changed (a heart, a collection's name) goes over
        alone; and their record in the start-up check and the folders
        scanned. A rebuild's library is written with what other instances
        wrote while it ran put over it. */
    bool saveLibrary();
    juce::ValueTree copyForSaving() const;

    /** Clears the selection and selects the first entry of that name (none:
        the library is left without a selection). With notify false the
        library's own reaction is skipped, so no patch loads. Undoable. */
    void selectPatch (const juce::String& name, bool notify);

    /** Reads a patch file back after a save: its entry replaces any of the
        same name and is selected. Non-patch files change nothing. */
    void addPatchFile (const juce::File& file);

    void replaceEntry (juce::ValueTree entry);

    /** Sets an entry's property as a write of ours: the next save puts it
        over another instance's copy even when this library held that value
        already (the other instance may have written another since). */
    void setEntryProperty (juce::ValueTree entry, const juce::Identifier& property, const juce::var& value);

    /** Moves the entry's file to the trash and removes the entry; an entry
        whose file is missing stays. */
    void deletePatch (const juce::String& name);

    /** Collection delete: removes the named entries whose files exist. */
    virtual void deletePatches (const juce::StringArray& names, bool notify);

    /** Scans the folders for patch files and replaces the library with what it
        found, then saves it. Without a run, at once on this thread. With a
        run (a task's worker), reports progress (0 to 1) over the files it
        reads and delivers the result to the message thread, where it replaces
        the library and is saved before the task's completion; a run asked to
        stop before the scan has read every file delivers nothing. */
    virtual void rebuild (KvJuce_TaskRun* run, juce::Array<juce::File>& directoryList,
                          juce::Array<juce::File>& scanList, std::function<bool (juce::File)>& legacyFilter);

    /** The listed folders this library has not scanned: those listed after
        the folders it was built from, those that were missing or unreadable
        when it was built or last looked (they are scanned once back), those
        missing now (so that they are scanned once back), or every folder but
        the factory one when it does not say (a library of an earlier
        version). False when a folder it was built from is no longer listed
        in its place: only a rebuild then takes that folder's patches out. */
    bool findUnscannedFolders (const juce::Array<juce::File>& directoryList, juce::Array<juce::File>& unscanned) const;

    /** Adds the patches of folders the library has not scanned, as a rebuild
        would find them (a name the library has already is a duplicate), and
        records those it could read as scanned (the others stay to scan);
        then saves. At once on this thread. */
    void scanAddedFolders (const juce::Array<juce::File>& folders, const juce::Array<juce::File>& directoryList,
                           std::function<bool (juce::File)>& legacyFilter);

    /** Patches this program has just written (an import, a conversion): each
        gets its entry unless its name is taken or its instruments are not
        installed, as a rebuild would decide; then the library is saved when
        any was added. Message thread (or an instance's constructor). */
    void addWrittenPatches (const std::vector<std::pair<juce::ValueTree, juce::File>>& written);

    /** The start-up check: true when the factory folder (the list's first)
        or the installed banks differ from what the library was built from,
        counting our own writes since: patch files added, removed or changed
        from outside, an archive installed, removed or replaced, the bank
        catalogue changed. A library built by no rebuild of this version
        counts as out of date. */
    bool isOutOfDateWith (const juce::Array<juce::File>& directoryList) const;

    /** The factory folder's files that a rebuild reads, and the folder
        itself, as isOutOfDateWith counts them. False when shouldStop (may
        be empty) stopped the walk. */
    bool describeFactoryContent (const juce::Array<juce::File>& directoryList, const corvane::FolderWalk::ShouldStop& shouldStop,
                                 ContentFingerprint& content) const;

    /** The installed banks as isOutOfDateWith counts them: nothing here; the
        instrument's library counts its archives and catalogue. */
    virtual ContentFingerprint describeBankContent() const;

    /** A file's line in the factory folder's fingerprint, or empty when it
        lies outside factoryFolder or does not exist. Any thread. */
    static juce::String describeFactoryFile (const juce::File& factoryFolder, const juce::File& file);
    /** The same in the directory list's factory folder. */
    juce::String describeFactoryFile (const juce::File& file) const;

    /** Our own change of a file that the library now reflects (a favourite,
        a save, a rename, a deletion): the recorded fingerprint follows it
        from before to after (describeFactoryFile lines, empty for none), so
        that the next start takes only changes from outside for changes. It
        reaches the library file with the next save. Message thread. */
    void recordOwnChange (const juce::String& before, const juce::String& after);
    void recordOwnWrite (const juce::String& before, const juce::File& file) { recordOwnChange (before, describeFactoryFile (file)); }

    /** Where the browser's long jobs on this library run; finished (joined,
        and what they delivered run) by the library's owner before it goes. */
    KvJuce_BackgroundWork& getBackgroundWork() noexcept { return backgroundWork; }

    /** Writes the patches of an exported collection into the user folder
        (directory list entry 1), each under its own legal name, and gives
        each patch written its entry (addWrittenPatches). A patch that is no usable patch or
        whose name cannot be a file name counts as invalid; one whose name the
        library has, or whose file is already there, as a duplicate (no file is
        ever replaced); a failed write is reported and not counted. The
        counters are only added to. Message thread. */
    virtual ErrorFlag importCollection (const juce::File& file, int& imported, int& invalid, int& duplicates);

    /** What an import found, for the browser's alerts. */
    struct ImportOutcome
    {
        ErrorFlag result = noError;
        int imported = 0, invalid = 0, duplicates = 0;
        bool reported = false; // the reason went to the error channel
    };

    /** Message thread: the work of an import that runs on a task's worker
        (the instrument's sample archives), or null for a file that
        importCollection takes at once. The work reads only what it is
        handed here and delivers its outcome to the message thread. */
    virtual KvJuce_TaskRun::Work prepareImport (const juce::File& file, std::shared_ptr<ImportOutcome> outcome);

    /** The same for a collection already read, or for a file's bytes. */
    ErrorFlag importCollectionTree (const juce::ValueTree& collection, int& imported, int& invalid, int& duplicates);
    ErrorFlag importCollectionData (const void* data, size_t size, int& imported, int& invalid, int& duplicates);

    /** Moves to the trash the files of the invalid list that are among those
        shown to the user: a later rebuild may have found others, or found a
        shown file mended, while the question was open. */
    void trashInvalidFiles (const std::vector<juce::String>& shown);

    bool nameExists (const juce::ValueTree& tree) const;
    bool nameExists (const juce::String& name) const;

    //==============================================================================
    static juce::ValueTree makeEntry (const juce::ValueTree& patch, const juce::String& path);
    static void splitTags (juce::ValueTree& entry, const juce::String& tags, const juce::Identifier& key);
    /** True when the tree is no usable patch (see the library's rules). */
    static bool isInvalidPatch (const juce::ValueTree& patch, const juce::File& file);
    /** The file's patch when it parses and is valid, else an invalid tree. */
    static juce::ValueTree loadValidPatch (const juce::File& file);

    //==============================================================================
    juce::ValueTree& getLibraryTree() noexcept                    { return library; }
    juce::ValueTree getSelectedEntry() const noexcept             { return selectedEntry; }
    const juce::File& getLibraryFile() const noexcept             { return libraryFile; }
    const std::vector<juce::String>& getInvalidList() const       { return invalidList; }
    const std::vector<juce::String>& getLegacyList() const        { return legacyList; }
    const std::vector<juce::String>& getDuplicateList() const     { return duplicateList; }

    void setDirectoryList (juce::Array<juce::File>* list) noexcept  { directoryList = list; }
    juce::Array<juce::File>* getDirectoryList() const noexcept      { return directoryList; }
    void setPatchFileWildcard (const juce::String& wildcard)        { patchFileWildcard = wildcard; }
    const juce::String& getPatchFileWildcard() const noexcept       { return patchFileWildcard; }
    void setErrorChannel (corvane::ErrorChannel* channel) noexcept  { errors = channel; }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

protected:
    /** What a rebuild found, built aside from the live library, and the
        library file as it was when the rebuild started. */
    struct ScanResult
    {
        juce::ValueTree library { "MD_LIB" };
        std::vector<juce::String> invalid, legacy, duplicates;
        juce::MemoryBlock fileBefore;
    };

    /** Rebuild hooks: the instrument refreshes its banks first (false when
        shouldStop stopped that) and leaves out patches whose instruments are
        not installed. */
    virtual bool prepareRebuild (juce::Array<juce::File>& directoryList, const corvane::FolderWalk::ShouldStop& shouldStop);
    virtual bool acceptsPatch (const juce::ValueTree& patch);
    /** The files a rebuild reads. */
    virtual juce::String getRebuildScanPattern() const;

    /** Scans one file into the result. */
    void scanFile (const juce::File& file, ScanResult& result, std::function<bool (juce::File)>& legacyFilter);
    /** Replaces the live library and lists with a whole scan's, with what
        other instances wrote to the library file since the scan started put
        over it, and saves it. */
    void publishAndSave (ScanResult& result);

    void report (const juce::String& message) const;
    void notifyDeleted (juce::ValueTree entry);
    /** Moves a file of the library's to the trash, recording the change. */
    bool trashOwnFile (const juce::File& file);

    juce::UndoManager* undoManager;
    juce::Array<juce::File>* directoryList = nullptr;
    juce::String patchFileWildcard;
    juce::ValueTree library { "MD_LIB" };
    juce::ValueTree selectedEntry;
    corvane::ListenerArray<Listener> listeners;
    juce::File libraryFile;
    std::vector<juce::String> invalidList, legacyList, duplicateList;
    corvane::ErrorChannel* errors = nullptr;

public:
    /** What changed in one entry: the whole entry (added, replaced or
        removed), or these properties of it. */
    struct EntryChange
    {
        bool whole = false;
        juce::Array<juce::Identifier> properties;
    };
    using EntryChanges = std::unordered_map<juce::String, EntryChange>;

    /** Puts the changes over target, taking each changed entry's values from
        source (by name): a whole change replaces target's entry in its place
        or adds it at the end, or removes it when source has none; a property
        change sets or removes those properties of target's entry. A property
        change of an entry that target lacks adds it only when addMissing
        says so. Costs one pass over each tree. */
    static void applyChanges (juce::ValueTree& target, const juce::ValueTree& source, const EntryChanges& changes,
                              const std::function<bool (const juce::ValueTree&)>& addMissing);
    /** The entry changes that make before into after. */
    static EntryChanges findChanges (const juce::ValueTree& before, const juce::ValueTree& after);

private:
    /** Puts the file's tree in place of the library; it becomes what the
        library's own changes are counted from. */
    void adopt (const juce::ValueTree& stored, juce::uint64 stamp);
    /** The stored library file with this library's own changes put over it;
        false when that file holds no library this reads. */
    bool mergeOwnChanges (const juce::MemoryBlock& storedFile, juce::MemoryBlock& mergedFile) const;
    /** The library's own record (the folders scanned, the start-up check) put over the stored one's. */
    void mergeOwnRecord (juce::ValueTree& stored) const;
    void forgetOwnChanges();
    void publish (ScanResult& result);
    /** True when the library file, as other instances may have written it, has an entry of that collection. */
    bool storedLibraryHasCollection (const juce::String& collection) const;

    bool selectingQuietly = false;

    // What this library changed since it last read or wrote its file, and
    // that file's stamp then (see saveLibrary).
    int replacing = 0; // changes made while > 0 are no changes of ours
    bool wholeLibraryChanged = true, fileHasOthersChanges = false, haveStamp = false;
    juce::uint64 fileStamp = 0;
    EntryChanges changedEntries;
    juce::Array<juce::Identifier> changedProperties;
    ContentFingerprint factoryChange;

    // Last: the work it keeps goes before anything the work may touch.
    KvJuce_BackgroundWork backgroundWork;

    // Tests count the listeners an editor leaves behind.
    friend struct ListenerCountTestAccess;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KvJuce_UPB_MDL_Manager)
    JUCE_DECLARE_NON_COPYABLE (KvJuce_UPB_MDL_Manager)
};
