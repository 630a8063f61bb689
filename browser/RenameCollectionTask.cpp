#include "browser/RenameCollectionTask.h"

#include "browser/BrowserKeys.h"

#include <map>

namespace ThreadTasks
{
RenameCollectionTask::RenameCollectionTask (KvJuce_BusyAlertHost* alertManager, const juce::String& title)
    : KvJuce_AlertWithThread (title, alertManager)
{
    workFunction = [this] { rewriteSnapshot(); };
}

RenameCollectionTask::~RenameCollectionTask()
{
    stopWorker();
}

bool RenameCollectionTask::startRename (Library libraryToUse, const juce::String& newCollection, const juce::String& oldCollection,
                                        const juce::ValueTree& guiProperties)
{
    if (isBusy())
        return false;

    library = std::move (libraryToUse);
    newName = newCollection;
    oldName = oldCollection;
    savedGuiProperties = guiProperties.createCopy();
    takeSnapshot (library.entries);
    launchThread();
    return true;
}

void RenameCollectionTask::takeSnapshot (const juce::ValueTree& libraryEntries)
{
    snapshot.clear();

    for (const auto& entry : libraryEntries)
    {
        if (entry[BrowserKeys::collection].toString() == oldName)
        {
            auto copy = entry.createCopy();
            copy.setProperty (BrowserKeys::collection, newName, nullptr);
            snapshot.push_back (copy);
        }
    }

    rewritten.assign (snapshot.size(), false);
    visitedCount = 0;
    rewrittenCount = 0;
}

void RenameCollectionTask::run()
{
    if (workFunction != nullptr)
        workFunction();
}

void RenameCollectionTask::rewriteSnapshot()
{
    const auto total = snapshot.size();

    for (size_t i = 0; i < total; ++i)
    {
        if (threadShouldExit())
            return;

        const auto& entry = snapshot[i];

        if (library.rewritePatchFile != nullptr && library.rewritePatchFile (entry))
        {
            rewritten[i] = true;
            ++rewrittenCount;
        }

        visitedCount = (int) i + 1;
        progress = (double) (i + 1) / (double) total;

        if (onFileDone != nullptr)
            onFileDone ((int) i + 1);
    }
}

void RenameCollectionTask::updateLibrary()
{
    if (wasCutShort())
    {
        if (library.rebuild != nullptr)
            library.rebuild();

        return;
    }

    if (rewrittenCount.load() == 0)
        return;

    std::map<juce::String, juce::String> renamedPaths; // name -> path

    for (size_t i = 0; i < snapshot.size(); ++i)
        if (rewritten[i])
            renamedPaths[snapshot[i][BrowserKeys::name].toString()] = snapshot[i][BrowserKeys::path].toString();

    for (auto entry : library.entries)
    {
        const auto found = renamedPaths.find (entry[BrowserKeys::name].toString());

        if (found != renamedPaths.end() && found->second == entry[BrowserKeys::path].toString())
            entry.setProperty (BrowserKeys::collection, newName, nullptr);
    }

    if (library.save != nullptr)
        library.save();
}

void RenameCollectionTask::threadComplete (bool)
{
    updateLibrary();

    if (completionFunction != nullptr)
        completionFunction();
}
} // namespace ThreadTasks
