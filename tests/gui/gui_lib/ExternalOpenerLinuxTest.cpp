// The opener starts xdg-open itself, with the path as one argument: a folder
// name that a shell would run never reaches one.

#include "gui_lib/ExternalOpener.h"
#include "gui_lib/WebAddresses.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// An xdg-open first on PATH that writes the count and each of its arguments.
struct StubXdgOpen
{
    StubXdgOpen()
    {
        auto bin = folder.getChildFile ("bin");
        bin.createDirectory();
        auto script = bin.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\n"
                                "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$LYRN_OPENER_RECORD.part\"\n"
                                "mv \"$LYRN_OPENER_RECORD.part\" \"$LYRN_OPENER_RECORD\"\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~StubXdgOpen()
    {
        setenv ("PATH", oldPath.toRawUTF8(), 1);
        unsetenv ("LYRN_OPENER_RECORD");
        folder.deleteRecursively();
    }

    /** What the stub recorded for the next start, once it has run. */
    juce::String run (const std::function<bool()>& open)
    {
        const auto record = folder.getChildFile ("record-" + juce::String (++runs));
        setenv ("LYRN_OPENER_RECORD", record.getFullPathName().toRawUTF8(), 1);

        if (! open())
            return "not started";

        lyrntest::pumpUntil ([&] { return record.existsAsFile(); });
        return record.loadFileAsString();
    }

    const juce::String oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lyrn-opener-" + juce::Uuid().toString());
    int runs = 0;
};
} // namespace

TEST (ExternalOpener, HandsXdgOpenOneArgumentThatNoShellEverReads)
{
    StubXdgOpen stub;
    auto& opener = corvane::gui::ExternalOpener::getInstance();
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    for (const auto* name : { "$(touch pwned)", "say \"hi\" `touch pwned`", "plain" })
    {
        SCOPED_TRACE (name);
        const auto folder = stub.folder.getChildFile (juce::String::fromUTF8 (name));
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile ("A Patch.xml");
        ASSERT_TRUE (file.replaceWithText ("<patch/>"));

        // A file shows its folder; a folder shows itself.
        const auto expected = "1\n[" + folder.getFullPathName() + "]\n";
        EXPECT_EQ (stub.run ([&] { return opener.revealFile (file); }), expected);
        EXPECT_EQ (stub.run ([&] { return opener.revealFile (folder); }), expected);

        EXPECT_FALSE (workingFolder.getChildFile ("pwned").exists());
        EXPECT_FALSE (folder.getChildFile ("pwned").exists());
        EXPECT_FALSE (stub.folder.getChildFile ("pwned").exists());
    }

    EXPECT_EQ (stub.run ([&] { return opener.openUrl (corvane::gui::WebAddresses::support); }),
               "1\n[" + juce::String (corvane::gui::WebAddresses::support) + "]\n");

    // Only web and mail addresses; nothing that is not there.
    for (const auto* refused : { "file:///etc/passwd", "--help", " https://x", "" })
        EXPECT_EQ (stub.run ([&] { return opener.openUrl (refused); }), "not started") << refused;

    EXPECT_EQ (stub.run ([&] { return opener.revealFile (stub.folder.getChildFile ("gone/away.xml")); }), "not started");
}

// The opener starts its program without a fork of the host: pages the host had
// written before take no copy-on-write fault when written after the start (a
// fork would have write-protected every one of them). A program that is not
// there is not "started".
TEST (ExternalOpener, StartsItsProgramWithoutAForkOfTheHost)
{
    StubXdgOpen stub;
    auto& opener = corvane::gui::ExternalOpener::getInstance();
    constexpr std::size_t numPages = 64;
    const auto page = (std::size_t) sysconf (_SC_PAGESIZE);
    auto* pages = static_cast<volatile char*> (mmap (nullptr, numPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE ((void*) pages, MAP_FAILED);

    auto faultsWriting = [&]
    {
        rusage before {}, after {};
        getrusage (RUSAGE_THREAD, &before);

        for (std::size_t offset = 0; offset < numPages * page; offset += page)
            pages[offset] = 1;

        getrusage (RUSAGE_THREAD, &after);
        return after.ru_minflt - before.ru_minflt;
    };

    faultsWriting();
    EXPECT_EQ (stub.run ([&] { return opener.openUrl (corvane::gui::WebAddresses::manual); }),
               "1\n[" + juce::String (corvane::gui::WebAddresses::manual) + "]\n");
    EXPECT_EQ (faultsWriting(), 0);

    // Without xdg-open on PATH, nothing starts, and the opener says so.
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", stub.folder.getChildFile ("empty").getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE (opener.openUrl (corvane::gui::WebAddresses::manual));
    setenv ("PATH", path.toRawUTF8(), 1);

    munmap ((void*) pages, numPages * page);
}
