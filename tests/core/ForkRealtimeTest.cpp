// A fork anywhere in the host's process (JUCE forks `gsettings` and `dconf` the
// first time a process uses its desktop) write-protects every page the process
// has; each page the audio thread writes afterwards costs it a copy-on-write
// fault, and a fault taken while the fork copies the page tables waits for it.

#include "tests/support/MessagePump.h"
#include "validation/InstrumentRig.h"

#if JUCE_LINUX
 #include "tests/support/AllocationLog.h"
 #include "tests/support/FreshProcess.h"
#endif

#include <gtest/gtest.h>

#include <cstring>

#if JUCE_LINUX
 #include "tests/support/RealtimeHost.h"

using lyrn::validation::InstrumentRig;
using lyrntest::RealtimeHost;

namespace
{
// A page faults at most once after a fork: the bound is the pages of JUCE's
// objects the callback writes, which lie where the C++ heap put them: the
// adapters of the parameters automated (about ten pages in a fresh process),
// the oversampler's and the mixer's buffers and delay line (about eight).
// Measured 9 to 17 in a process of its own; after the other unit tests have
// spread the heap it is anything up to 90, so the test measures in a process
// of its own whatever ran before it.
constexpr long juceFaultBound = 60;

// Where faults cannot be told apart: JUCE's, and the host's stack pages that
// the render reaches below the host's own frames (6 to 12 measured) and its buffers.
constexpr long faultBoundWithoutSampling = 70;

void measureForks()
{
    InstrumentRig rig (RealtimeHost::rate, RealtimeHost::blockSize);
    constexpr int warmUp = 400, measured = 100, forks = 3;
    RealtimeHost host (rig.processor, warmUp + forks * (measured + 50));
    std::vector<int> forkedAt;

    for (int f = 0; f < forks; ++f)
    {
        const auto due = warmUp + f * (measured + 50);
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return host.blocksDone() >= due; }, 60000));

        // As JUCE starts a child: fork, then exec in the child.
        forkedAt.push_back (host.blocksDone());
        juce::ChildProcess child;
        ASSERT_TRUE (child.start ("true"));
        EXPECT_TRUE (child.waitForProcessToFinish (lyrntest::deadlineMs));
    }

    host.join();

    const auto quiet = host.figures (warmUp - measured, measured);
    std::printf ("[ figures  ] %d callbacks before any fork: %ld page faults, worst %.3f ms CPU of %.3f ms\n",
                 measured, quiet.faults, quiet.worstMs, RealtimeHost::blockMs);

    if (! host.faultsSampled())
        std::printf ("[ figures  ] whose memory each fault lay in is not known here: %s\n", host.whyNotSampled().c_str());

    for (size_t f = 0; f < forkedAt.size(); ++f)
    {
        const auto after = host.figures (forkedAt[f], measured);
        const auto owners = host.classify (forkedAt[f], measured);
        std::printf ("[ figures  ] %d callbacks after fork %d: %ld page faults (host %ld, plug-in %ld, JUCE %ld, system %ld),"
                     " worst %.3f ms CPU\n",
                     measured, (int) f + 1, after.faults, owners.host, owners.plugin, owners.juce, owners.system, after.worstMs);

        // Where each fault landed, and whose memory that is.
        for (const auto& line : host.describe (forkedAt[f], measured))
            std::printf ("    %s\n", line.c_str());

        // Under the sanitizers only the forks and the render must go through.
        if (lyrntest::underSanitizers)
            continue;

        SCOPED_TRACE ("fork " + std::to_string (f + 1));

        if (! host.faultsSampled())
        {
            EXPECT_LE (after.faults, faultBoundWithoutSampling);
            continue;
        }

        std::string pluginFaults;

        for (const auto& line : owners.pluginFaults)
            pluginFaults += line + "\n";

        EXPECT_EQ (owners.plugin, 0) << pluginFaults;
        EXPECT_LE (owners.juce + owners.system, juceFaultBound);
    }

    if (! lyrntest::underSanitizers)
    {
        EXPECT_EQ (host.faultsNotSampled(), 0);
    }
}
} // namespace

// The instrument plays notes and automation in real time while the host forks a
// child that runs `true`, three times. In the hundred callbacks after each fork
// the plug-in's own memory takes no page fault; what JUCE's objects take (the
// parameter tree's adapters and their lock, the chorus's oversampler, the
// reverb's dry/wet mixer and its delay line: pages of the C++ heap that JUCE
// allocates) stays within a bound; the host's own (its stack, its buffers) is
// counted apart. Before the instrument's memory was kept out of forks, each
// fork cost the callbacks 1500 to 2100 faults. The callbacks' CPU time is a
// figure here, not a bound: it moves with the machine's load and with where
// the fork falls (benchmarks/ForkBenchmark.cpp measures it).
TEST (ForkRealtime, AForkInTheHostCostsThePluginsOwnMemoryNoPageFault)
{
    if (lyrntest::inFreshProcess())
        measureForks();
    else
        lyrntest::runInFreshProcess (300000);
}

// What the fork test above counts as JUCE's is the C++ heap: that holds only
// while the audio thread writes none of the plug-in's own blocks there. The
// instrument is built and prepared with every block of the C++ heap logged
// with the code that asked for it; the blocks our own code asked for are
// copied, the host plays as above, and none of them may have changed. Told by
// contents, not by faults, so the machine's load and where a fork falls
// change nothing.
TEST (ForkRealtime, TheAudioThreadWritesNoBlockOfOursOnTheCppHeap)
{
    std::vector<lyrntest::AllocationLog::Block> held;
    lyrntest::AllocationLog log;
    InstrumentRig rig (RealtimeHost::rate, RealtimeHost::blockSize);
    held = log.stop();

    const lyrntest::FaultOwners owners;
    int juceBlocks = 0;

    struct Copy
    {
        lyrntest::AllocationLog::Block block;
        std::string maker;
        std::vector<unsigned char> bytes;
    };

    std::vector<Copy> ours;

    for (const auto& block : held)
    {
        const auto maker = owners.makerOf (block);

        if (maker.owner == lyrntest::FaultOwner::juce)
            ++juceBlocks;

        if (maker.owner != lyrntest::FaultOwner::plugin
            || lyrntest::FaultOwners::mappingOf (block.address).second < block.address + block.size)
            continue;

        const auto* start = reinterpret_cast<const unsigned char*> (block.address);
        ours.push_back ({ block, maker.function, { start, start + block.size } });
    }

    {
        RealtimeHost host (rig.processor, 300);
        host.join();
    }

    std::string written;
    std::size_t bytes = 0;

    for (const auto& copy : ours)
    {
        bytes += copy.bytes.size();

        if (std::memcmp (copy.bytes.data(), reinterpret_cast<const void*> (copy.block.address), copy.bytes.size()) != 0)
            written += std::to_string (copy.block.size) + " bytes made by " + copy.maker + "\n";
    }

    std::printf ("[ figures  ] %zu blocks held on the C++ heap after construction and prepare: %d made by JUCE,"
                 " %zu (%zu bytes) by our own code\n", held.size(), juceBlocks, ours.size(), bytes);
    EXPECT_GT (juceBlocks, 0) << "no block's maker was told: the log saw nothing";
    EXPECT_EQ (written, "");
}

#endif
