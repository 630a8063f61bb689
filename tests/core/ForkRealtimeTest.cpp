// A fork anywhere in the host's process (JUCE forks `gsettings` and `dconf` the
// first time a process uses its desktop) write-protects every page the process
// has; each page the audio thread writes afterwards costs it a copy-on-write
// fault, and a fault taken while the fork copies the page tables waits for it.

#include "tests/support/MessagePump.h"
#include "validation/InstrumentRig.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include "tests/support/RealtimeHost.h"

using lyrn::validation::InstrumentRig;
using lyrntest::RealtimeHost;

// The instrument plays notes and automation in real time while the host forks a
// child that runs `true`, three times: in the hundred callbacks after each fork
// the audio thread takes (almost) no page fault and no callback uses more CPU
// than its block lasts. Before the instrument's memory was kept out of forks, each
// fork cost the callbacks 1500 to 2100 faults.
TEST (ForkRealtime, AForkInTheHostCostsTheAudioThreadNoPageFault)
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
        EXPECT_TRUE (child.waitForProcessToFinish (10000));
    }

    host.join();

    const auto quiet = host.figures (warmUp - measured, measured);
    std::printf ("[ figures  ] %d callbacks before any fork: %ld page faults, worst %.3f ms CPU of %.3f ms\n",
                 measured, quiet.faults, quiet.worstMs, RealtimeHost::blockMs);

    for (size_t f = 0; f < forkedAt.size(); ++f)
    {
        const auto after = host.figures (forkedAt[f], measured);
        std::printf ("[ figures  ] %d callbacks after fork %d: %ld page faults, worst %.3f ms CPU, %d over\n",
                     measured, (int) f + 1, after.faults, after.worstMs, after.over);

        // Under the sanitizers only the forks and the render must go through.
        if (lyrntest::underSanitizers)
            continue;

        SCOPED_TRACE ("fork " + std::to_string (f + 1));
        EXPECT_LT (after.faults, 50);
        EXPECT_EQ (after.over, 0) << "worst " << after.worstMs << " ms";
    }
}

// The callback renders on a stack of its own (under the sanitizers, on the
// host's): the busiest render, every voice sounding through both filter
// models and every effect, stays within a quarter of it.
TEST (ForkRealtime, TheBusiestRenderStaysWellWithinItsStack)
{
    InstrumentRig rig (RealtimeHost::rate, 4096);
    auto& processor = rig.processor;
    const auto& stack = processor.getRenderStack();

    if (stack.getSize() == 0)
        GTEST_SKIP() << "the render runs on the host's stack here";

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;

    for (const auto filterType : { 0.0f, 1.0f })
    {
        rig.set ("LayerAFilterType", filterType);
        rig.set ("LayerBFilterType", filterType);

        for (int note = 36; note < 85; ++note)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note);

        for (int block = 0; block < 8; ++block)
        {
            processor.processBlock (buffer, midi);
            midi.clear();
        }
    }

    std::printf ("[ figures  ] the deepest render used %zu of %zu bytes of its stack\n", stack.getDeepestUse(), stack.getSize());
    EXPECT_GT (stack.getDeepestUse(), 0u);
    EXPECT_LT (stack.getDeepestUse(), stack.getSize() / 4);
}
#endif
