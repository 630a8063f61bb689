// The first editor a process opens starts JUCE's desktop, and on a desktop with
// no XSETTINGS manager (Xvfb, many others) JUCE forks `gsettings` and `dconf`
// then: every page of the process becomes copy-on-write while the audio thread
// renders. What such a fork costs the audio thread is its page faults: each
// is a stall of unknown length while the kernel copies the page tables. With
// both programs installed (tools/install-deps.sh), the first open costs the
// audio thread no more faults than those two forks may (the bound of a fork
// below, twice); a later fork with the editor open, whose parameter listeners
// the automation writes, costs it (almost) none. The callbacks' CPU times are
// printed as figures: a loaded machine decides them, not the plug-in.
//
// The open must really be the process's first, whatever ran before in this one:
// the test runs itself again in a child process, which does the measuring.

#include "core/GuiAssetSource.h"
#include "core/Lyrn2AudioProcessor.h"
#include "editor/Lyrn2AudioProcessorEditor.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/GeneratedBanks.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealtimeHost.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/wait.h>

namespace
{
using lyrntest::RealtimeHost;

/** The child's part: the audio plays, then the first editor opens. */
void measureFirstOpen()
{
    for (const auto* program : { "/usr/bin/gsettings", "/usr/bin/dconf" })
        ASSERT_TRUE (juce::File (program).existsAsFile()) << program << " is missing: run tools/install-deps.sh";

    lyrntest::GeneratedBanks::install();
    GuiAssetSource assets (lyrntest::GuiContainer::file().getFullPathName());
    GuiAssetSource::ScopedInstance scopedAssets (assets);

    // From the heap, as a host gets it.
    auto processor = std::make_unique<Lyrn2AudioProcessor>();
    processor->setRateAndBufferSizeDetails (RealtimeHost::rate, RealtimeHost::blockSize);
    processor->prepareToPlay (RealtimeHost::rate, RealtimeHost::blockSize);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return processor->getBankManager().getNumPendingJobs() == 0; }, 60000));

    // Room for an open that a loaded machine makes last a minute and more.
    constexpr int warmUp = 300, afterOpen = 450, afterFork = 150, room = 30000;
    RealtimeHost host (*processor, warmUp + afterOpen + afterFork + room);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return host.blocksDone() >= warmUp; }, 60000));

    const auto childFaultsBefore = lyrntest::childrensPageFaults();
    const auto openedAt = host.blocksDone();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto editor = std::make_unique<Lyrn2AudioProcessorEditor> (*processor);
    editor->addToDesktop (0);
    editor->setVisible (true);
    const auto openMs = juce::Time::getMillisecondCounterHiRes() - started;

    // The children's faults count for this process once they are reaped. JUCE
    // waits 200 ms for each child, which a loaded machine outlasts, and then
    // never reaps it: what it left is reaped here.
    lyrntest::pumpUntil ([] { return waitpid (-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }, 60000);
    EXPECT_GT (lyrntest::childrensPageFaults(), childFaultsBefore) << "no child ran while the editor opened";

    // Later, with the editor open (its parameter listeners written by the
    // automation), the host forks again.
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return host.blocksDone() >= openedAt + afterOpen; }, 60000));
    const auto forkedAt = host.blocksDone();
    juce::ChildProcess child;
    ASSERT_TRUE (child.start ("true"));
    EXPECT_TRUE (child.waitForProcessToFinish (lyrntest::deadlineMs));

    lyrntest::pumpUntil ([&] { return host.blocksDone() >= forkedAt + afterFork; }, 60000);
    host.stop();
    host.join();
    editor.reset();

    const auto before = host.figures (openedAt - 200, 200);
    const auto opening = host.figures (openedAt, forkedAt - openedAt);
    const auto fork = host.figures (forkedAt, 100);
    std::printf ("[ figures  ] the editor opened in %.0f ms\n", openMs);
    std::printf ("[ figures  ] 200 callbacks before the open: worst %.3f ms CPU of %.3f ms, %ld page faults\n",
                 before.worstMs, RealtimeHost::blockMs, before.faults);
    std::printf ("[ figures  ] %d callbacks from the open on: worst %.3f ms CPU, %d over, %ld page faults\n",
                 forkedAt - openedAt, opening.worstMs, opening.over, opening.faults);
    std::printf ("[ figures  ] 100 callbacks after a fork with the editor open: worst %.3f ms CPU, %d over, %ld page faults\n",
                 fork.worstMs, fork.over, fork.faults);

    // Under the sanitizers only the open and the forks must go through.
    if (lyrntest::underSanitizers)
        return;

    constexpr long faultsPerFork = 50;
    EXPECT_LT (opening.faults, 2 * faultsPerFork); // gsettings and dconf
    EXPECT_LT (fork.faults, faultsPerFork);
}
} // namespace

TEST (HeavyFirstEditorOpen, NeitherTheDesktopsStartNorALaterForkStallsTheAudioThread)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";

    if (lyrntest::inFreshProcess())
    {
        measureFirstOpen();
        return;
    }

    lyrntest::runInFreshProcess (120000);
}
