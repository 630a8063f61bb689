#pragma once

#include "browser/KvJuce_AlertWithThread.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace ThreadTasks
{
/** Gives a collection a new name: the work rewrites the collection's patch
    files with the new name, the completion updates the library and then
    calls the owner's completion, which refreshes the browser.

    The worker never reads the live library, which the message thread keeps
    using (a program change or a MIDI "NextPatch" selects entries while the
    busy alert is up): startRename takes copies of the entries to change on
    the message thread, and the worker rewrites only their files, one at a
    time (each file is replaced whole), looking at threadShouldExit between
    files. The library is changed on the message thread afterwards; a run cut
    short leaves some files renamed and some not, so the library is rebuilt
    from the files then. */
class RenameCollectionTask : public KvJuce_AlertWithThread
{
public:
    /** What the rename needs of the metadata library and the patch manager. */
    struct Library
    {
        juce::ValueTree entries;   // the live "MD_LIB", message thread only
        /** Rewrites an entry's own patch file with the entry's collection;
            any thread. */
        std::function<bool (const juce::ValueTree& entry)> rewritePatchFile;
        std::function<bool()> save;
        std::function<void()> rebuild;
    };

    explicit RenameCollectionTask (KvJuce_BusyAlertHost* alertManager = nullptr, const juce::String& title = defaultTitle);

    /** Waits for the worker before the functions it may be running go. */
    ~RenameCollectionTask() override;

    /** Message thread: keeps the names and a copy of the view state, takes the
        snapshot and launches the work. False (nothing done) while a run is
        under way. */
    bool startRename (Library library, const juce::String& newName, const juce::String& oldName,
                      const juce::ValueTree& guiProperties);

    void run() override;
    /** Updates the library, then calls the completion function. */
    void threadComplete (bool interrupted) override;

    /** The rename work by default (the rewrite of the snapshot). */
    std::function<void()> workFunction;
    /** The owner's: runs after the library was updated. */
    std::function<void()> completionFunction;

    juce::String newName, oldName;
    juce::ValueTree savedGuiProperties;

    //==============================================================================
    /** Message thread: copies of the entries of oldName, each carrying newName. */
    void takeSnapshot (const juce::ValueTree& libraryEntries);

    /** Worker: rewrites the snapshot's files in order until asked to stop. */
    void rewriteSnapshot();

    /** Message thread, after the work: gives the entries whose files were
        rewritten the new name and saves, or rebuilds after a run cut short.
        Nothing is saved when no file changed. */
    void updateLibrary();

    int getNumToRewrite() const noexcept                 { return (int) snapshot.size(); }
    int getNumRewritten() const noexcept                 { return rewrittenCount.load(); }
    /** True when the last run stopped before it had been through every file. */
    bool wasCutShort() const noexcept                    { return visitedCount.load() < (int) snapshot.size(); }

    /** Called on the worker after each file (tests stop a run part-way). */
    std::function<void (int filesDone)> onFileDone;

    static constexpr const char* defaultTitle = "RENAMING...";

private:
    Library library;
    std::vector<juce::ValueTree> snapshot;
    std::vector<bool> rewritten;
    std::atomic<int> visitedCount { 0 }, rewrittenCount { 0 };
};
} // namespace ThreadTasks
