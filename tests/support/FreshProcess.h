#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace lyrntest
{
namespace freshprocess
{
constexpr const char* variable = "LYRN_TEST_IN_FRESH_PROCESS";
}

/** True in the process that runInFreshProcess started for the current test. */
inline bool inFreshProcess()
{
    return std::getenv (freshprocess::variable) != nullptr;
}

/** Runs the current test again, alone, in a new process of this program, for
    figures that whatever ran before in this one would change (its heap, its
    desktop). The test fails when it fails there; the child's figure lines
    are printed here. Linux only. */
inline void runInFreshProcess (int timeoutMs)
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const auto filter = juce::String ("--gtest_filter=") + test->test_suite_name() + "." + test->name();

    setenv (freshprocess::variable, "1", 1);
    juce::ChildProcess child;
    const bool started = child.start (juce::StringArray { juce::File ("/proc/self/exe").getLinkedTarget().getFullPathName(), filter });
    unsetenv (freshprocess::variable);
    ASSERT_TRUE (started);

    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (timeoutMs));

    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("[ figures  ]") || line.startsWith ("    "))
            std::printf ("%s\n", line.toRawUTF8());

    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}
} // namespace lyrntest
