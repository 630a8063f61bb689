#include "core/CompressedValueTree.h"
#include "core/Lyrn2AudioProcessor.h"
#include "core/Trash.h"
#include "engine/Lyrn2Sound.h"
#include "engine/Lyrn2Synthesiser.h"
#include "library/Lyrn2_BankManager.h"
#include "tests/TestFolders.h"
#include "tests/support/GeneratedBanks.h"
#include "tools/CPTWriter.h"
#include "tools/ContentGenerator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

struct BankManagerTestAccess
{
    static juce::ThreadPool& pool (Lyrn2_BankManager& m) { return *m.pool; }
};

namespace
{
const juce::String bass = "Library/Strata/Bass", strings = "Library/Strata/Strings", choir = "Library/Vellum/Choir",
                   organ = "Dusk/Tape Organ", duskStrings = "Dusk/Tape Strings";

/** Takes its layer's samples the way a synthesiser does and records every
    event with the thread it came on. */
struct TakingListener : Lyrn2_BankManager::Listener
{
    explicit TakingListener (int layerToTake) : layer (layerToTake) {}

    struct Load
    {
        int layer = 0;
        juce::String thread;
        std::vector<juce::int64> hashes; // 0 for an empty slot
    };

    void bankLoadStarted (Lyrn2_BankManager*) override  { record ("start"); }
    void onLoadError (Lyrn2_BankManager*) override      { record ("error"); }
    void bankLoadsFinished (Lyrn2_BankManager*) override { record ("finished"); }

    void layerBankLoaded (Lyrn2_BankManager* manager, int loadedLayer) override
    {
        record ("loaded" + juce::String (loadedLayer));

        if (loadedLayer != layer)
            return;

        Load load;
        load.layer = loadedLayer;
        load.thread = juce::Thread::getCurrentThread() != nullptr ? juce::Thread::getCurrentThread()->getThreadName() : "?";

        auto& samples = manager->getLayerSamples (loadedLayer);
        for (auto* block : samples)
            load.hashes.push_back (block != nullptr ? juce::String::createStringFromData (block->getData(), (int) block->getSize()).hashCode64()
                                                        + (juce::int64) block->getSize()
                                                    : 0);
        Lyrn2_BankManager::deleteSampleBlocks (samples);

        const std::lock_guard<std::mutex> guard (lock);
        loads.push_back (std::move (load));
    }

    void record (const juce::String& what)
    {
        const auto onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        const std::lock_guard<std::mutex> guard (lock);
        events.add (what + (onMessageThread ? "" : "@pool"));
    }

    std::string joined()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return events.joinIntoString (" ").toStdString();
    }

    int count (const juce::String& what)
    {
        const std::lock_guard<std::mutex> guard (lock);
        int n = 0;
        for (auto& e : events)
            n += e == what ? 1 : 0;
        return n;
    }

    std::vector<Load> takeLoads()
    {
        const std::lock_guard<std::mutex> guard (lock);
        auto result = std::move (loads);
        loads.clear();
        events.clear();
        return result;
    }

    const int layer;
    std::mutex lock;
    juce::StringArray events;
    std::vector<Load> loads;
};

/** The message thread, and the standard content (49 short notes per bank)
    installed under a fresh data root. */
class InstalledBanks : public ::testing::Test
{
protected:
    InstalledBanks()
    {
        // A processor built earlier in this process without a message thread
        // leaves JUCE's timer thread unstarted; this starts it.
        juce::Timer::callPendingTimersSynchronously();
        lyrntest::GeneratedBanks::install();
    }

    static juce::StringArray folders() { return lyrntest::GeneratedBanks::folders(); }

    // Generous: a loaded machine may leave the pool thread waiting for seconds.
    static constexpr int loadTimeoutMs = 60000;

    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;
};

/** A manager over the installed banks with one taking listener per layer. */
class BankLoading : public InstalledBanks
{
protected:
    BankLoading()
    {
        manager = std::make_unique<Lyrn2_BankManager> (folders(), undo);
        manager->addListener (&listenerA);
        manager->addListener (&listenerB);
        lyrntest::pumpMessages();
        listenerA.takeLoads();
        listenerB.takeLoads();
    }

    ~BankLoading() override
    {
        if (manager != nullptr)
        {
            manager->removeListener (&listenerA);
            manager->removeListener (&listenerB);
        }
    }

    /** Runs the message thread until the manager reports all loads finished. */
    void waitForLoads()
    {
        EXPECT_TRUE (lyrntest::pumpUntil ([this] { return listenerA.count ("finished") > 0; }, loadTimeoutMs));
        ASSERT_EQ (listenerA.count ("finished"), 1);
    }

    /** Holds the pool thread, as a load in progress would, until released:
        what is selected meanwhile waits in the queue. */
    class PoolHold
    {
    public:
        explicit PoolHold (Lyrn2_BankManager& m)
        {
            BankManagerTestAccess::pool (m).addJob ([e = events]
            {
                e->started.signal();
                e->released.wait (loadTimeoutMs);
            });
        }

        ~PoolHold() { release(); }

        /** True once the pool thread is held. */
        bool holding() const { return events->started.wait (loadTimeoutMs); }
        void release() { events->released.signal(); }

    private:
        // Shared with the job, which may outlive a hold that failed its test.
        struct Events
        {
            juce::WaitableEvent started, released;
        };
        std::shared_ptr<Events> events = std::make_shared<Events>();
    };

    /** What a load of this bank must hand over: its sample files in archive order. */
    std::vector<juce::int64> expected (const juce::String& path) const
    {
        std::vector<juce::int64> hashes;
        const auto archive = manager->getArchive (manager->getCptForPath (path));
        juce::StringArray names;
        archive->listDirectory (path, names);
        for (auto& name : names)
        {
            const auto block = archive->loadEntry (name);
            hashes.push_back (juce::String::createStringFromData (block.getData(), (int) block.getSize()).hashCode64() + (juce::int64) block.getSize());
        }
        return hashes;
    }

    juce::String selectedPath (int layer) const { return manager->getSelectedBank (layer)["path"].toString(); }

    juce::UndoManager undo;
    TakingListener listenerA { 0 }, listenerB { 1 };
    std::unique_ptr<Lyrn2_BankManager> manager;
};
} // namespace

TEST_F (BankLoading, ASelectedBankLoadsItsSamplesOnThePoolThread)
{
    // The pool is held so that the load cannot have run by the time we look.
    PoolHold hold (*manager);
    ASSERT_TRUE (hold.holding());
    ASSERT_TRUE (manager->selectBank ("Library", bass, 0));
    EXPECT_EQ (listenerA.joined(), "start"); // at once, on the message thread
    hold.release();
    waitForLoads();

    // Listeners hear the load on the pool thread, then the end on the message thread.
    EXPECT_EQ (listenerA.joined(), "start loaded0@pool finished");
    auto loads = listenerA.takeLoads();
    ASSERT_EQ (loads.size(), 1u);
    EXPECT_EQ (loads[0].thread, "Pool");
    EXPECT_EQ (loads[0].hashes.size(), 49u);
    EXPECT_EQ (loads[0].hashes, expected (bass));
    EXPECT_TRUE (listenerB.takeLoads().empty());
    EXPECT_EQ (selectedPath (0), bass);
    EXPECT_FALSE (manager->getSelectedBank (1).isValid());

    const auto state = manager->getLayerState();
    EXPECT_EQ (state.toXmlString(), juce::ValueTree ("BankManager", {}, {
        juce::ValueTree ("Layer", { { "id", "LayerAInstrument" }, { "path", bass }, { "cpt", "Library" } }),
        juce::ValueTree ("Layer", { { "id", "LayerBInstrument" }, { "path", {} }, { "cpt", {} } }) }).toXmlString());

    // The bank it already has: nothing happens.
    EXPECT_TRUE (manager->selectBank ("Library", bass, 0));
    EXPECT_EQ (manager->getNumPendingJobs(), 0);
    lyrntest::pumpMessages();
    EXPECT_EQ (listenerA.joined(), "");

    // A missing path: the layer loses its bank, its samples stay, no job; it
    // keeps the reference it was given, for the next save.
    EXPECT_FALSE (manager->selectBank ("Library", "Library/Nowhere", 0));
    EXPECT_FALSE (manager->getSelectedBank (0).isValid());
    EXPECT_EQ (manager->getNumPendingJobs(), 0);
    EXPECT_EQ (manager->getLayerState().getChild (0)["path"].toString(), "Library/Nowhere");

    // An empty path for B queues a clear; the request flag is down again at once.
    ASSERT_TRUE (manager->selectBank ({}, {}, 1));
    EXPECT_EQ (manager->getSelectionTree().getChild (0)["selected-b"], juce::var (false));
    waitForLoads();
    loads = listenerB.takeLoads();
    ASSERT_EQ (loads.size(), 1u);
    EXPECT_TRUE (loads[0].hashes.empty());
}

TEST_F (BankLoading, TheNewestSelectionWinsAndStaleRequestsNeverRun)
{
    PoolHold hold (*manager);
    ASSERT_TRUE (hold.holding());

    // All within the same few milliseconds: every stale request must still go.
    ASSERT_TRUE (manager->selectBank ("Library", bass, 0));
    ASSERT_TRUE (manager->selectBank ("Dusk_Tapes", organ, 1));
    ASSERT_TRUE (manager->selectBank ("Library", strings, 0));
    ASSERT_TRUE (manager->selectBank ("Library", choir, 0));
    EXPECT_EQ (manager->getNumPendingJobs(), 3); // the holder, choir, organ
    EXPECT_EQ (listenerA.count ("start"), 4);

    hold.release();
    waitForLoads();

    // Choir (the newest) ran first, then B's organ; bass and strings never ran.
    EXPECT_EQ (listenerA.joined(), "start start start start loaded0@pool loaded1@pool finished");
    const auto a = listenerA.takeLoads();
    ASSERT_EQ (a.size(), 1u);
    EXPECT_EQ (a[0].hashes, expected (choir));
    const auto b = listenerB.takeLoads();
    ASSERT_EQ (b.size(), 1u);
    EXPECT_EQ (b[0].hashes, expected (organ)); // an enciphered archive
    EXPECT_EQ (selectedPath (0), choir);
    EXPECT_EQ (selectedPath (1), organ);
}

TEST_F (BankLoading, BrokenEntriesLeaveTheirSlotsEmptyAndReportTheError)
{
    const auto archiveFile = root.libraryFolder().getChildFile ("Library.cpt2");
    juce::MemoryBlock whole;
    ASSERT_TRUE (archiveFile.loadFileAsData (whole));

    struct Case
    {
        const char* name;
        std::function<void()> damage;
        size_t slots;
        int empty;
    };

    const Case cases[] = {
        // Cut inside the last sample file of the archive (choir's last note).
        { "truncated", [&] { archiveFile.replaceWithData (whole.getData(), whole.getSize() - 100); }, 49, 1 },
        // Gone from disk: every slot stays, empty.
        { "deleted", [&] { archiveFile.deleteFile(); }, 49, 49 },
        // Gone from the library too: nothing to read.
        { "rescanned", [&] { archiveFile.deleteFile(); manager->init(); }, 0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (archiveFile.replaceWithData (whole.getData(), whole.getSize()));
        manager->init();
        lyrntest::pumpMessages();

        // A rescan keeps the layer's bank: empty the layer, so that the
        // selection below loads again.
        ASSERT_TRUE (manager->selectBank ({}, {}, 0));
        waitForLoads();
        listenerA.takeLoads();

        // The archive changes after the selection, before its job runs.
        PoolHold hold (*manager);
        ASSERT_TRUE (hold.holding());
        ASSERT_TRUE (manager->selectBank ("Library", choir, 0));
        c.damage();
        hold.release();
        waitForLoads();

        // The layer still gets its list, then one error on the message thread.
        EXPECT_EQ (listenerA.joined(), "start loaded0@pool error finished");
        const auto loads = listenerA.takeLoads();
        ASSERT_EQ (loads.size(), 1u);
        EXPECT_EQ (loads[0].hashes.size(), c.slots);
        EXPECT_EQ ((int) std::count (loads[0].hashes.begin(), loads[0].hashes.end(), 0), c.empty);

        if (c.empty == 1)
        {
            auto intact = expected (choir);
            intact.back() = 0;
            EXPECT_EQ (loads[0].hashes, intact);
        }
    }
}

TEST_F (BankLoading, PatchesUndoAndSteppingSelectThroughTheSameFlags)
{
    auto patch = [] (std::initializer_list<std::pair<const char*, juce::String>> layers)
    {
        juce::ValueTree data ("parameter_data");
        data.appendChild (juce::ValueTree ("PARAM", { { "id", "MasterGain" }, { "value", 0.5 } }), nullptr);
        for (auto& [id, path] : layers)
            data.appendChild (juce::ValueTree ("Layer", { { "id", id }, { "path", path }, { "cpt", "Library" } }), nullptr);
        return juce::ValueTree ("patch", {}, { juce::ValueTree ("metadata"), data });
    };

    // A patch naming a missing B bank: A is selected all the same, one error.
    // The pool is held so that the load cannot have run by the time we look.
    PoolHold hold (*manager);
    ASSERT_TRUE (hold.holding());
    undo.beginNewTransaction();
    manager->selectPatchInstruments (patch ({ { "LayerAInstrument", bass }, { "LayerBInstrument", "Library/Gone" } }));
    EXPECT_EQ (listenerA.joined(), "start error");
    hold.release();
    waitForLoads();
    EXPECT_EQ (listenerA.takeLoads()[0].hashes, expected (bass));

    // Choosing strings, then undoing it, reloads bass; a selection made while
    // the undo runs changes nothing.
    undo.beginNewTransaction();
    ASSERT_TRUE (manager->selectBank ("Library", strings, 0));
    waitForLoads();
    listenerA.takeLoads();

    struct DuringUndo : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            answers.add (manager->selectBank ("Dusk_Tapes", organ, 1));
        }
        Lyrn2_BankManager* manager = nullptr;
        juce::Array<bool> answers;
    } duringUndo;
    duringUndo.manager = manager.get();
    manager->getLibrary().addListener (&duringUndo);
    ASSERT_TRUE (undo.undo());
    manager->getLibrary().removeListener (&duringUndo);
    EXPECT_EQ (duringUndo.answers, juce::Array<bool> ({ true, true }));
    EXPECT_FALSE (manager->getSelectedBank (1).isValid());
    EXPECT_EQ (selectedPath (0), bass);
    waitForLoads();
    EXPECT_EQ (listenerA.takeLoads()[0].hashes, expected (bass));

    // A patch without instruments empties both layers.
    manager->selectPatchInstruments (patch ({}));
    waitForLoads();
    EXPECT_EQ (listenerA.count ("start"), 2);
    EXPECT_EQ (listenerA.count ("finished"), 1);
    EXPECT_TRUE (listenerA.takeLoads()[0].hashes.empty());
    EXPECT_TRUE (listenerB.takeLoads()[0].hashes.empty());
    EXPECT_FALSE (manager->getSelectedBank (0).isValid());

    // Stepping through the browse list: Dusk strings, Dusk organ, bass, strings, choir.
    manager->stepBank (1, 1); // no bank yet: the first
    EXPECT_EQ (selectedPath (1), duskStrings);
    manager->stepBank (1, -1); // before the first: nothing
    EXPECT_EQ (selectedPath (1), duskStrings);
    manager->stepBank (1, 4);
    EXPECT_EQ (selectedPath (1), choir);
    manager->stepBank (1, 1); // past the last: nothing
    EXPECT_EQ (selectedPath (1), choir);
    manager->stepBank (1, -2);
    EXPECT_EQ (selectedPath (1), bass);
    waitForLoads();

    // A search that finds nothing empties the browse list: stepping keeps the
    // layer's bank, and a layer without one stays empty without a clear job.
    const auto startsBefore = listenerA.count ("start");
    manager->getBrowseList() = juce::ValueTree ("bank");
    for (const auto delta : { 1, -1 })
    {
        manager->stepBank (1, delta);
        manager->stepBank (0, delta);
    }
    EXPECT_EQ (selectedPath (1), bass);
    EXPECT_FALSE (manager->getSelectedBank (0).isValid());
    EXPECT_EQ (listenerA.count ("start"), startsBefore);
}

TEST_F (BankLoading, DeletingABankMovesEveryArchiveWithItsStemToTheBin)
{
    const auto lib = root.libraryFolder(), user = juce::File (corvane::getUserPatchesFolder());
    ASSERT_TRUE (user.createDirectory());
    ASSERT_TRUE (lib.getChildFile ("Dusk_Tapes.cpt2").copyFileTo (user.getChildFile ("Dusk_Tapes.cpt2")));
    ASSERT_TRUE (lib.getChildFile ("Dusk_Tapes.cpt2").copyFileTo (user.getChildFile ("Dusk_Tapes.old.cpt2")));

    // The main library never goes.
    for (auto* stem : { "Library", " Library ", "" })
        EXPECT_TRUE (manager->deleteBank (stem).isEmpty());

    EXPECT_TRUE (lib.getChildFile ("Library.cpt2").exists());
    EXPECT_TRUE (manager->deleteBank ("Dusk_Tapes").isEmpty());
    lyrntest::pumpMessages();

    EXPECT_FALSE (lib.getChildFile ("Dusk_Tapes.cpt2").exists());
    EXPECT_FALSE (user.getChildFile ("Dusk_Tapes.cpt2").exists());
    EXPECT_TRUE (user.getChildFile ("Dusk_Tapes.old.cpt2").exists());
    EXPECT_TRUE (lib.getChildFile ("Library.cpt2").exists());
    EXPECT_EQ (manager->getLibrary().getNumChildren(), 3);
    EXPECT_EQ (manager->getCptForPath (organ), "");

    // Both are in the bin, whole.
    const auto binned = corvane::getDataRootTrashFolder().findChildFiles (juce::File::findFiles, false, "Dusk_Tapes*.cpt2");
    ASSERT_EQ (binned.size(), 2);
    for (const auto& f : binned)
        EXPECT_EQ (f.getSize(), user.getChildFile ("Dusk_Tapes.old.cpt2").getSize());
}

TEST_F (BankLoading, DestroyingTheManagerWaitsForTheRunningLoadAndDropsQueuedOnes)
{
    // A taker still busy when destruction starts: destruction must wait for
    // it, and must not run what is queued behind it.
    struct SlowTaker : Lyrn2_BankManager::Listener, juce::Thread::Listener
    {
        void layerBankLoaded (Lyrn2_BankManager* m, int layer) override
        {
            // Busy until the manager, going, asks the running load to stop.
            auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
            job->addListener (this);
            entered.signal();
            askedToStop = job->shouldExit() || stopAsked.wait (loadTimeoutMs);
            job->removeListener (this);

            // Its last stretch of work, long enough that a destructor which
            // did not wait would be seen.
            juce::Thread::sleep (200);
            Lyrn2_BankManager::deleteSampleBlocks (m->getLayerSamples (layer));
            ++calls;
        }
        void exitSignalSent() override { stopAsked.signal(); }

        juce::WaitableEvent entered, stopAsked;
        std::atomic<bool> askedToStop { false };
        std::atomic<int> calls { 0 };
    } slow;

    manager->removeListener (&listenerA);
    manager->removeListener (&listenerB);
    manager->addListener (&slow);

    // Both are queued before either runs (the pool is held); the newest runs first.
    {
        PoolHold hold (*manager);
        ASSERT_TRUE (hold.holding());
        ASSERT_TRUE (manager->selectBank ("Library", choir, 1)); // stays queued
        ASSERT_TRUE (manager->selectBank ("Library", bass, 0));
    }
    ASSERT_TRUE (slow.entered.wait (loadTimeoutMs));
    ASSERT_EQ (manager->getNumPendingJobs(), 2);

    manager.reset();
    EXPECT_TRUE (slow.askedToStop.load());
    EXPECT_EQ (slow.calls.load(), 1);
    lyrntest::pumpMessages(); // what the manager posted finds it gone
    EXPECT_EQ (slow.calls.load(), 1);
}

TEST_F (InstalledBanks, ABankSelectedForOneLayerPlaysWhileTheOtherKeepsPlaying)
{
    Lyrn2AudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto& banks = processor.getBankManager();
    auto& layerA = processor.getLayerSynthesiser (0);

    std::atomic<int> blocks { 0 }, quietBlocks { 0 };

    struct Loads : Lyrn2_BankManager::Listener
    {
        explicit Loads (const std::atomic<int>& renderedBlocks) : blocks (renderedBlocks) {}

        void bankLoadsFinished (Lyrn2_BankManager*) override { ++finished; }

        // Heard before the synthesisers take the samples (it registered
        // after them): once the host plays, each of A's loads waits for more
        // blocks, so that its samples arrive while notes are sounding.
        void layerBankLoaded (Lyrn2_BankManager*, int layer) override
        {
            if (layer != 0 || blocks.load() == 0)
                return;

            const auto target = blocks.load() + 10;
            for (auto start = juce::Time::getMillisecondCounter(); blocks.load() < target && juce::Time::getMillisecondCounter() - start < loadTimeoutMs;)
                juce::Thread::sleep (1);

            rendered = rendered && blocks.load() >= target;
        }

        const std::atomic<int>& blocks;
        int finished = 0;
        std::atomic<bool> rendered { true };
    } loads (blocks);
    banks.addListener (&loads);

    auto waitForLoads = [&]
    {
        const auto target = loads.finished + 1;
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return loads.finished >= target; }, loadTimeoutMs));
        ASSERT_EQ (loads.finished, target);
    };

    auto peakOfLayerA = [&] (int note)
    {
        juce::AudioBuffer<float> out (2, 64);
        float peak = 0.0f;
        layerA.handleMidiEvent (juce::MidiMessage::noteOn (1, note, 1.0f));
        for (int i = 0; i < 200; ++i)
        {
            out.clear();
            layerA.renderVoices (out, 0, 64);
            peak = juce::jmax (peak, out.getMagnitude (0, 64));
        }
        layerA.handleMidiEvent (juce::MidiMessage::allNotesOff (1));
        return peak;
    };

    EXPECT_LT (peakOfLayerA (64), 1.0e-4f); // nothing loaded yet (the equaliser dithers)

    ASSERT_TRUE (banks.selectBank ("Library", bass, 1));
    waitForLoads();

    // The host plays a held note on B from its own thread, the whole time.
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);

        while (! stop)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();
            if (++blocks > 20 && buffer.getMagnitude (0, 512) < 1.0e-3f) // past the attack
                ++quietBlocks;
        }
    });

    while (blocks < 30)
        juce::Thread::yield();

    // A second selection while the first loads: the later bank ends up in layer A.
    const auto before = blocks.load();
    ASSERT_TRUE (banks.selectBank ("Library", strings, 0));
    ASSERT_TRUE (banks.selectBank ("Library", choir, 0));
    waitForLoads();
    const auto during = blocks.load() - before;
    stop = true;
    audio.join();

    EXPECT_TRUE (loads.rendered.load());
    EXPECT_GE (during, 10);
    EXPECT_EQ (quietBlocks.load(), 0); // B never dropped out

    // Choir is the stereo bank; every one of A's 49 sounds holds its sample.
    ASSERT_EQ (layerA.getLayerSounds().size(), 49);
    for (auto* sound : layerA.getLayerSounds())
    {
        EXPECT_FALSE (sound->isEmpty()) << sound->getRootNote();
        EXPECT_TRUE (sound->getSampleInfo().stereo) << sound->getRootNote();
    }

    EXPECT_GT (peakOfLayerA (64), 0.01f);
    banks.removeListener (&loads);

    // An instance removed mid-load stops its loader before its layers go.
    for (int i = 0; i < 5; ++i)
    {
        Lyrn2AudioProcessor shortLived;
        shortLived.getBankManager().selectBank ("Library", choir, 0);
        shortLived.getBankManager().selectBank ("Library", bass, 1);
        juce::Thread::sleep (i);
    }
    lyrntest::pumpMessages();
}
