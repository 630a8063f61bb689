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
