/*
 * Renames a collection in three steps. startRename copies the matching entries on the message
 * thread, the worker rewrites each copy's file, and a delivered call renames only the live entries
 * whose files changed, then saves. All of a run's state sits in a Job shared by the task, the work
 * and the delivered call.
 */
#include "browser/RenameCollectionTask.h"

#include "browser/BrowserKeys.h"

#include <atomic>
#include <map>

namespace ThreadTasks
{
struct RenameCollectionTask::Job
{
    juce::String newName;
    // Each copy already carries newName, so rewritePatchFile writes the new name without touching
    // the live tree.
    std::vector<juce::ValueTree> snapshot; // copies, each carrying the new name
    std::vector<bool> rewritten;
    FileChanges fileChanges; // per snapshot entry, for those rewritten
    // These are atomic because getNumRewritten and wasCutShort read them on the message thread
    // while the worker is counting.
    std::atomic<int> visitedCount { 0 }, rewrittenCount { 0 };
    std::function<bool (const juce::ValueTree&)> rewritePatchFile;
    std::function<juce::String (const juce::File&)> describeFile;
    std::function<void (const std::function<void (juce::ValueTree&)>&, const FileChanges&)> updateAndSave;
    std::function<void (int)> onFileDone;

    /** Worker: rewrites the snapshot's files in order until asked to stop. */
    void rewrite (KvJuce_TaskRun& run)
    {
        const auto total = snapshot.size();

        for (size_t i = 0; i < total; ++i)
        {
            // Checked only before each file, so a stop takes effect between files and the files
            // already done stay counted.
            if (run.threadShouldExit())
                return;

            // A relative path or a missing describeFile gives empty descriptions before and after.
            const auto describe = [this, file = juce::File (snapshot[i][BrowserKeys::path].toString())]
            {
                return describeFile != nullptr && juce::File::isAbsolutePath (file.getFullPathName()) ? describeFile (file) : juce::String();
            };
            const auto before = describe();

            if (rewritePatchFile != nullptr && rewritePatchFile (snapshot[i]))
            {
                fileChanges[i] = { before, describe() };
                rewritten[i] = true;
                ++rewrittenCount;
            }

            // Counts the files tried, rewritten or not. For example, stopping after 3 of 5 leaves
            // 3, so wasCutShort is true.
            visitedCount = (int) i + 1;
            run.progress = (double) (i + 1) / (double) total;

            if (onFileDone != nullptr)
                onFileDone ((int) i + 1);
        }
    }

    /** Message thread: the entries whose files were rewritten take the new
        name, and the library is saved; nothing when no file changed. */
    void updateLibrary() const
    {
        if (rewrittenCount.load() == 0 || updateAndSave == nullptr)
            return;

        // A live entry is renamed only when both its name and its path match a rewritten copy.
        std::map<juce::String, juce::String> renamedPaths; // name -> path
        FileChanges files;

        for (size_t i = 0; i < snapshot.size(); ++i)
        {
            if (rewritten[i])
            {
                renamedPaths[snapshot[i][BrowserKeys::name].toString()] = snapshot[i][BrowserKeys::path].toString();
                files.push_back (fileChanges[i]);
            }
        }

        // renamedPaths is captured by reference, so the change has to run inside updateAndSave.
        updateAndSave ([this, &renamedPaths] (juce::ValueTree& entries)
        {
            for (auto entry : entries)
            {
                const auto found = renamedPaths.find (entry[BrowserKeys::name].toString());

                if (found != renamedPaths.end() && found->second == entry[BrowserKeys::path].toString())
                    entry.setProperty (BrowserKeys::collection, newName, nullptr);
            }
        }, files);
    }
};

RenameCollectionTask::RenameCollectionTask (KvJuce_BusyAlertHost* alertManager, KvJuce_BackgroundWork* keeper, const juce::String& title)
    : KvJuce_AlertWithThread (title, alertManager, keeper)
{
}

bool RenameCollectionTask::startRename (Library library, const juce::String& newCollection, const juce::String& oldCollection,
                                        const juce::ValueTree& guiProperties)
{
    if (isBusy())
        return false;

    newName = newCollection;
    oldName = oldCollection;
    // The view state is deep-copied so that later edits to the caller's tree do not reach it.
    savedGuiProperties = guiProperties.createCopy();

    job = std::make_shared<Job>();
    job->newName = newName;
    job->rewritePatchFile = std::move (library.rewritePatchFile);
    job->describeFile = std::move (library.describeFile);
    job->updateAndSave = std::move (library.updateAndSave);
    job->onFileDone = onFileDone;

    for (const auto& entry : library.entries)
    {
        if (entry[BrowserKeys::collection].toString() == oldName)
        {
            auto copy = entry.createCopy();
            copy.setProperty (BrowserKeys::collection, newName, nullptr);
            job->snapshot.push_back (copy);
        }
    }

    job->rewritten.assign (job->snapshot.size(), false);
    job->fileChanges.resize (job->snapshot.size());
    launchThread();
    return true;
}

KvJuce_AlertWithThread::Work RenameCollectionTask::prepareWork()
{
    // Captures the job by value, so the worker keeps it alive even after the task releases it.
    return [renaming = job] (KvJuce_TaskRun& run)
    {
        renaming->rewrite (run);
        // Delivered whether rewrite finished or returned early, so a cut-short run still renames
        // what it rewrote.
        run.deliver ([renaming] { renaming->updateLibrary(); });
    };
}

void RenameCollectionTask::threadComplete (bool)
{
    if (completionFunction != nullptr)
        completionFunction();
}

int RenameCollectionTask::getNumToRewrite() const noexcept
{
    return job != nullptr ? (int) job->snapshot.size() : 0;
}

int RenameCollectionTask::getNumRewritten() const noexcept
{
    return job != nullptr ? job->rewrittenCount.load() : 0;
}

bool RenameCollectionTask::wasCutShort() const noexcept
{
    // False with no job, and also for an empty snapshot, since 0 < 0 is false.
    return job != nullptr && job->visitedCount.load() < (int) job->snapshot.size();
}
} // namespace ThreadTasks
