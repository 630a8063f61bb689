// The bank manager's listeners against a long decode on the pool thread:
// built into the threaded tests, so the ThreadSanitizer stage runs it.

#include "library/Lyrn2_BankManager.h"
#include "tests/TestFolders.h"
#include "tests/support/GeneratedBanks.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ThreadWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** A synthesiser whose decode takes as long as the test wants: its first
    layerBankLoaded holds the pool thread until released (or the deadline passes). */
struct SlowDecoder : Lyrn2_BankManager::Listener
{
    void layerBankLoaded (Lyrn2_BankManager*, int) override
    {
        if (decodes++ > 0)
            return;

        decoding = true;
        released.wait (lyrntest::deadlineMs);
        decoding = false;
    }

    void bankLoadsFinished (Lyrn2_BankManager*) override { finished = true; }

    std::atomic<int> decodes { 0 };
    std::atomic<bool> decoding { false };
    juce::WaitableEvent released;
    bool finished = false;
};

struct Bystander : Lyrn2_BankManager::Listener {};

/** A manager over the generated banks with the slow decoder listening, its
    first load started and held in the decode. */
struct BankListenerThread : ::testing::Test
{
    BankListenerThread()
    {
        juce::Timer::callPendingTimersSynchronously();
        lyrntest::GeneratedBanks::install();
        manager = std::make_unique<Lyrn2_BankManager> (lyrntest::GeneratedBanks::folders(), undo);
        manager->addListener (&decoder);
    }

    ~BankListenerThread() override
    {
        decoder.released.signal();
        manager->removeListener (&decoder);
    }

    void startHeldDecode()
    {
        const auto bank = manager->getLibrary().getChild (0);
        ASSERT_TRUE (manager->selectBank (bank["cpt"].toString(), bank["path"].toString(), 0));
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return decoder.decoding.load(); }, 60000));
    }

    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;
    juce::UndoManager undo;
    SlowDecoder decoder;
    std::unique_ptr<Lyrn2_BankManager> manager;
};
} // namespace

// What the editor does on the message thread while a bank decodes (open and
// close: add and remove listeners; the arrows: step the bank) returns at once.
TEST_F (BankListenerThread, TheMessageThreadNeverWaitsForADecode)
{
    Bystander editorPart, otherPart;
    manager->addListener (&otherPart);
    const auto banks = manager->getLibrary();
    ASSERT_GE (banks.getNumChildren(), 3);
    startHeldDecode();

    struct Call
    {
        const char* name;
        std::function<void()> run;
    };

    const Call calls[] = {
        { "addListener",            [&] { manager->addListener (&editorPart); } },
        { "stepBank",               [&] { manager->stepBank (0, 1); } },
        { "removeListener",         [&] { manager->removeListener (&editorPart); } },
        { "removeListener (other)", [&] { manager->removeListener (&otherPart); } },
        { "stepBank again",         [&] { manager->stepBank (0, 1); } },
    };

    for (const auto& call : calls)
    {
        SCOPED_TRACE (call.name);
        const lyrntest::ThreadWaits waits;
        call.run();
        const auto blocks = waits.blocks();

        // The decode is held until every call has returned: one that waited
        // for it without a time limit would have returned only once it had
        // ended, one that waited a while would have blocked (counted on Linux).
        EXPECT_TRUE (decoder.decoding.load());
        EXPECT_EQ (blocks, 0);
    }

    decoder.released.signal();
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return decoder.finished; }, 60000));
    EXPECT_EQ (manager->getSelectedBank (0)["path"], banks.getChild (2)["path"]);
}

// The one wait left: removing the listener that is being called returns
// only once that call has ended, so nothing calls a listener its owner has
// removed and may destroy. Its own call (it removes itself) is not waited for.
TEST_F (BankListenerThread, RemovingTheListenerBeingCalledWaitsForThatCall)
{
    startHeldDecode();

    std::atomic<bool> removed { false };
    std::thread remover ([&] { manager->removeListener (&decoder); removed = true; });
    juce::Thread::sleep (50);
    EXPECT_FALSE (removed.load());

    decoder.released.signal();
    remover.join();
    EXPECT_FALSE (decoder.decoding.load());

    struct SelfRemover : Lyrn2_BankManager::Listener
    {
        explicit SelfRemover (Lyrn2_BankManager& m) : banks (m) {}
        void layerBankLoaded (Lyrn2_BankManager*, int) override { banks.removeListener (this); ++calls; }
        Lyrn2_BankManager& banks;
        std::atomic<int> calls { 0 };
    } selfRemover (*manager);

    manager->addListener (&selfRemover);
    const auto next = manager->getLibrary().getChild (1);
    ASSERT_TRUE (manager->selectBank (next["cpt"].toString(), next["path"].toString(), 0));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return selfRemover.calls.load() == 1; }, 60000));
}
