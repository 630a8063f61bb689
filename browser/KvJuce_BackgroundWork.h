#pragma once

#include "browser/KvJuce_TaskRun.h"

#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** Where busy tasks' work runs, kept by the owner of what the work touches
    (the metadata library). Each run gets a thread of its own and runs after
    the keeper's earlier runs have returned, so two library jobs never
    overlap. A run may outlive the window that started it, never the keeper:
    the keeper asks every run to stop and joins its thread before it goes,
    so no thread of ours runs once the instance (and the module) has gone.
    What runs let go by their tasks deliver is run by the keeper's owner at
    its end (finish) if the message thread has not run it by then.

    start(), stopAndWait() and finish(): any thread but a worker's own. */
class KvJuce_BackgroundWork
{
public:
    KvJuce_BackgroundWork();
    /** finish(). */
    ~KvJuce_BackgroundWork();

    /** Starts the work on a thread of its own. False when the keeper has
        stopped or no thread could be started: the work never runs and the
        run is finished. */
    bool start (std::shared_ptr<KvJuce_TaskRun> run, KvJuce_TaskRun::Work work);

    /** Asks every run to stop and joins every worker: once it returns, no
        work runs and none of the keeper's threads exists. Later starts are
        refused. */
    void stopAndWait();

    /** Message thread: runs what runs let go by their tasks have delivered
        so far (those deliveries are posted to the message thread as well;
        each runs once). */
    void runLateDeliveries();
    bool hasLateDeliveries() const;

    /** The end of the keeper's owner, before what the deliveries touch
        goes: stopAndWait, then the late deliveries run on this thread, and
        none after. */
    void finish();

    /** Runs started and not yet returned. */
    int getNumRuns() const;
    /** Worker threads started and not joined yet (by a later start or the
        keeper's end). */
    int getNumThreads() const;

    /** The oldest run whose task let go and whose work has not returned;
        null when there is none. */
    std::shared_ptr<KvJuce_TaskRun> findLetGoRun() const;

    /** The name the workers' threads carry. */
    static constexpr const char* threadName = "KvJuce_AlertWithThread";

private:
    struct Worker
    {
        std::shared_ptr<KvJuce_TaskRun> run;
        std::thread thread;
        bool returned = false;
    };

    /** Under the lock: the threads of workers that have returned, to join. */
    std::vector<std::thread> takeReturned();

    mutable std::mutex lock;
    std::list<Worker> workers; // a list: a worker's node stays put while its thread writes to it
    bool stopped = false;
    std::mutex oneAtATime;
    const std::shared_ptr<KvJuce_TaskRun::LateDeliveries> late;

    JUCE_DECLARE_NON_COPYABLE (KvJuce_BackgroundWork)
};
