#include "browser/CountFilesTask.h"
#include "tests/TestFolders.h"

#include <gtest/gtest.h>

// "No. of Files" on a folder of about 10,000 patches: counted on the worker,
// heard on the message thread (the stall it spares is a benchmark's figure).
TEST (CountFiles, CountsEveryPatchFileBelowTheFolderOnTheWorker)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;
    const auto folder = root.folder.getChildFile ("Patches");

    for (int sub = 0; sub < 10; ++sub)
    {
        const auto dir = folder.getChildFile ("Sub " + juce::String (sub)).getChildFile ("Deeper");
        dir.createDirectory();
        for (int i = 0; i < 1000; ++i)
            dir.getChildFile (juce::String (i) + ".xml").create();
        dir.getChildFile ("notes.txt").create();
        dir.getChildFile ("sample.cpt2").create();
    }
    folder.getChildFile ("top.xml").create();

    ThreadTasks::CountFilesTask task;
    std::vector<int> counts;
    bool onMessageThread = false;
    task.onCounted = [&] (int count)
    {
        counts.push_back (count);
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    };

    ASSERT_TRUE (task.startCount (folder));
    EXPECT_FALSE (task.startCount (folder)); // one count at a time
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! counts.empty(); }, 60000));
    EXPECT_EQ (counts, std::vector<int> { 10001 });
    EXPECT_TRUE (onMessageThread);

    ASSERT_TRUE (task.startCount (root.folder.getChildFile ("Missing")));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return counts.size() == 2; }));
    EXPECT_EQ (counts.back(), 0);
}

// A stop is heard at every entry the count meets, not only at patch files: a
// folder of thousands of other files (or of folders alone) never keeps a
// closing editor's count going.
TEST (CountFiles, AStopIsHeardAtEveryEntryNotOnlyAtPatchFiles)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> fill;
    };

    const Case cases[] = {
        { "other files", [] (const juce::File& f) { for (int i = 0; i < 2000; ++i) f.getChildFile (juce::String (i) + ".wav").create(); } },
        { "folders alone", [] (const juce::File& f) { for (int i = 0; i < 200; ++i) f.getChildFile ("Dir " + juce::String (i)).getChildFile ("Inner").createDirectory(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = root.folder.getChildFile (c.name);
        folder.createDirectory();
        c.fill (folder);

        KvJuce_TaskRun run;
        EXPECT_EQ (ThreadTasks::CountFilesTask::countFiles (folder, ThreadTasks::CountFilesTask::pattern, nullptr), 0);
        run.signalThreadShouldExit();
        EXPECT_EQ (ThreadTasks::CountFilesTask::countFiles (folder, ThreadTasks::CountFilesTask::pattern, &run), -1);
    }
}
