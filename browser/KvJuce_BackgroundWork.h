#pragma once

#include "browser/KvJuce_TaskRun.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

/** Where busy tasks' work runs, kept by the owner of what the work touches
    (the metadata library). Each run gets a thread of its own and runs after
    the keeper's earlier runs have returned, so two library jobs never
    overlap. A run may outlive the window that started it, never the keeper:
    the keeper's destructor asks every run to stop and waits until each has
    returned.

    start() and the destructor: any thread but a worker's own. */
class KvJuce_BackgroundWork
{
public:
    KvJuce_BackgroundWork() = default;
    ~KvJuce_BackgroundWork();

    /** Starts the work on a thread of its own. False when the keeper has
        stopped or no thread could be started: the work never runs and the
        run is finished. */
    bool start (std::shared_ptr<KvJuce_TaskRun> run, KvJuce_TaskRun::Work work);

    /** Asks every run to stop and returns once all have returned; later
        starts are refused. */
    void stopAndWait();

    /** Runs started and not yet returned. */
    int getNumRuns() const;

    /** The work on a thread of its own that nobody waits for: it may use only
        what it and its run own. */
    static bool startUnkept (std::shared_ptr<KvJuce_TaskRun> run, KvJuce_TaskRun::Work work);

    /** The name the workers' threads carry. */
    static constexpr const char* threadName = "KvJuce_AlertWithThread";

private:
    mutable std::mutex lock;
    std::condition_variable ended;
    std::vector<std::shared_ptr<KvJuce_TaskRun>> runs;
    bool stopped = false;
    std::mutex oneAtATime;

    JUCE_DECLARE_NON_COPYABLE (KvJuce_BackgroundWork)
};
