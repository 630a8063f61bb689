#pragma once

#include "browser/KvJuce_AlertWithThread.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ThreadTasks
{
/** Gives a collection a new name: the work rewrites the collection's patch
    files with the new name, then the library's entries of the files it
    rewrote take the new name, and the owner's completion refreshes the
    browser.

    The worker never reads the live library, which the message thread keeps
    using (a program change or a MIDI "NextPatch" selects entries while the
    busy alert is up): startRename takes copies of the entries to change on
    the message thread, and the worker rewrites only their files, one at a
    time (each file is replaced whole), looking at threadShouldExit between
    files. The entries whose files it rewrote, and only those, then take the
    new name on the message thread, however the run ended: cut short by the
    alert going or by the task's destruction (the editor closing), the
    library still matches the files, and nothing is rescanned. */
class RenameCollectionTask : public KvJuce_AlertWithThread
{
public:
    /** Each rewritten file as the library records it before and after its
        rewrite (empty where it records nothing). */
    using FileChanges = std::vector<std::pair<juce::String, juce::String>>;

    /** What the rename needs of the metadata library and the patch manager. */
    struct Library
    {
        /** The live "MD_LIB", read on the message thread when the rename starts. */
        juce::ValueTree entries;
        /** Rewrites an entry's own patch file with the entry's collection;
            the worker's thread. */
        std::function<bool (const juce::ValueTree& entry)> rewritePatchFile;
        /** The worker's thread: what the library records of a file (its
            size and time in the factory folder), empty for nothing; may be
            empty. */
        std::function<juce::String (const juce::File& file)> describeFile;
        /** Message thread: hands the live entries to the change, records the
            rewritten files' changes, then saves the library; does nothing
            once the library has gone. */
        std::function<void (const std::function<void (juce::ValueTree& entries)>& change, const FileChanges& files)> updateAndSave;
    };

    explicit RenameCollectionTask (KvJuce_BusyAlertHost* alertManager = nullptr, KvJuce_BackgroundWork* keeper = nullptr,
                                   const juce::String& title = defaultTitle);

    /** Message thread: keeps the names and a copy of the view state, takes the
        snapshot and launches the work. False (nothing done) while a run is
        under way. */
    bool startRename (Library library, const juce::String& newName, const juce::String& oldName,
                      const juce::ValueTree& guiProperties);

    /** Calls the owner's completion (the library is up to date by then). */
    void threadComplete (bool interrupted) override;

    /** The owner's: runs after the library was updated. */
    std::function<void()> completionFunction;

    juce::String newName, oldName;
    juce::ValueTree savedGuiProperties;

    int getNumToRewrite() const noexcept;
    int getNumRewritten() const noexcept;
    /** True when the last run stopped before it had been through every file. */
    bool wasCutShort() const noexcept;

    /** Called on the worker after each file (tests stop a run part-way). */
    std::function<void (int filesDone)> onFileDone;

    static constexpr const char* defaultTitle = "RENAMING...";

protected:
    Work prepareWork() override;

private:
    /** One rename's data, shared by the task and its worker. */
    struct Job;
    std::shared_ptr<Job> job;
};
} // namespace ThreadTasks
