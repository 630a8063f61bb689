// The host tool as the README's set-up runs it: the demo through the built
// VST3 with our generated content, and the option list the README quotes.

#include "core/DataFolders.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowsBuild.h"
#include "validation/ValidationSupport.h"

#include <gtest/gtest.h>

#include <iostream>

#include <juce_audio_formats/juce_audio_formats.h>

using namespace lyrn::validation;

namespace
{
/** Runs the host tool with these arguments; its output, and its exit code. */
juce::String runHostTool (const juce::StringArray& arguments, int& exitCode)
{
    juce::StringArray command { LYRN_HOST_PATH };
    command.addArray (arguments);
    return runTool (command, exitCode);
}
} // namespace

// The demo renders the phrase through the built VST3 and goes on until its tail
// has died away: the file's last 0.1 s is below -90 dBFS, the phrase itself is
// well audible and never reaches full scale.
TEST (HostTool, DemoEndsOnSilence)
{
    TempFolder temp;
    const auto wav = temp.folder.getChildFile ("lyrn-demo.wav");
    int exitCode = 0;
    const auto output = runHostTool ({ LYRN_VST3_PATH, "--out", wav.getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0) << output;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr) << output;

    const auto rate = reader->sampleRate;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&audio, 0, audio.getNumSamples(), 0, true, true));

    // The phrase ends at 8.5 s; its tail may take at most 10 s more.
    EXPECT_GT (audio.getNumSamples(), (int) (8.5 * rate));
    EXPECT_LE (audio.getNumSamples(), (int) (18.5 * rate) + 512);

    const int last = (int) (0.1 * rate);
    SampleCheck end, whole;
    end.add (audio, audio.getNumSamples() - last, last);
    whole.add (audio);
    EXPECT_LT (decibels (end.peak), -90.0f) << output;
    EXPECT_GT (decibels (whole.peak), -20.0f);
    EXPECT_LT (whole.peak, 1.0f);
    EXPECT_TRUE (whole.clean());
    EXPECT_FALSE (output.contains ("the instrument reports")) << output;
    EXPECT_FALSE (output.contains ("warning")) << output;
}

// With no content under the data root the instrument plays silence: the tool
// says why (what the instance reported through its error channel, taken through
// each format's vendor extension) and that the render stayed below -90 dBFS,
// where it used to write the silent file without a word.
TEST (HostTool, SilentRenderPrintsTheInstrumentsReportsAndAWarning)
{
    for (const auto* plugin : { LYRN_VST3_PATH, LYRN_VST2_PATH })
    {
        SCOPED_TRACE (plugin);
        TempFolder emptyRoot, temp;
        int exitCode = 0;
        juce::StringPairArray environment;
        environment.set ("LYRN_DATA_ROOT", emptyRoot.folder.getFullPathName());
        const auto output = runTool ({ LYRN_HOST_PATH, plugin, "--seconds", "1", "--out",
                                       temp.folder.getChildFile ("silent.wav").getFullPathName() },
                                     exitCode, {}, environment);

        EXPECT_EQ (exitCode, 0) << output;
        EXPECT_TRUE (output.contains ("the instrument reports: No sample banks were found in ")) << output;
        EXPECT_TRUE (output.contains ("These bank files were left out: ")) << output;
        EXPECT_TRUE (output.contains ("The bank catalogue is missing")) << output;
        EXPECT_TRUE (output.contains ("warning: the render never rose above -90 dBFS")) << output;
    }
}

// The README quotes the tool's own usage text whole, as an indented block.
TEST (HostTool, ReadmeQuotesTheWholeOptionList)
{
    int exitCode = 0;
    const auto usage = runHostTool ({ "--help" }, exitCode);
    ASSERT_EQ (exitCode, 0) << usage;
    ASSERT_TRUE (usage.contains ("--seconds"));

    juce::StringArray quoted;
    quoted.addLines (usage.trimEnd());

    for (auto& line : quoted)
        line = "    " + line;

    const auto readme = juce::File (LYRN_README_PATH).loadFileAsString().replace ("\r\n", "\n");
    EXPECT_TRUE (readme.contains (quoted.joinIntoString ("\n") + "\n")) << "the README should quote:\n" << quoted.joinIntoString ("\n");
}

namespace
{
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

/** The largest sample-by-sample difference between two renders of the same length, in dBFS. */
float differenceDecibels (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float peak = 0.0f;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            peak = juce::jmax (peak, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return decibels (peak);
}
} // namespace

// The Windows plug-ins, loaded by the Windows host tool under wine, render the
// demo as the Linux VST3 does: same DSP, another compiler and C library. Their
// renders differ from the Linux one by less than -80 dBFS at any sample (the
// layer equaliser's dither, seeded from the instance's address, alone makes
// two Linux renders differ by up to about -100 dBFS).
TEST (WindowsBuild, RendersTheDemoAsTheLinuxBuildDoes)
{
    using lyrntest::WindowsBuild;

    if (WindowsBuild::folder() == juce::File())
        GTEST_SKIP() << "LYRN_WINDOWS_BUILD names no Windows build";

    const auto host = WindowsBuild::hostTool(), vst3 = WindowsBuild::vst3(), vst2 = WindowsBuild::vst2();
    ASSERT_TRUE (host.existsAsFile() && vst3.isDirectory() && vst2.existsAsFile()) << WindowsBuild::folder().getFullPathName();

    TempFolder temp;
    const auto withLength = [] (juce::StringArray arguments)
    {
        arguments.addArray ({ "--seconds", "10" });
        return arguments;
    };
    int exitCode = 0;
    const auto linuxWav = temp.folder.getChildFile ("linux.wav");
    auto output = runHostTool (withLength ({ LYRN_VST3_PATH, "--out", linuxWav.getFullPathName() }), exitCode);
    ASSERT_EQ (exitCode, 0) << output;
    const auto reference = readWav (linuxWav);
    ASSERT_GT (reference.getNumSamples(), 0);

    // The Windows process reads the same installed content, by its wine name,
    // without the user files the Linux instance wrote (they hold Linux paths).
    const auto root = corvane::getDataRoot();
    const auto windowsRoot = temp.folder.getChildFile ("windows-root");
    ASSERT_TRUE (root.getChildFile ("CommonAppData").copyDirectoryTo (windowsRoot.getChildFile ("CommonAppData")));
    lyrntest::setEnvironment (corvane::dataRootVariable, WindowsBuild::path (windowsRoot));

    for (const auto& plugin : { vst3, vst2 })
    {
        SCOPED_TRACE (plugin.getFileName());
        const auto wav = temp.folder.getChildFile (plugin.getFileName() + ".wav");
        juce::ChildProcess wine;
        auto command = WindowsBuild::wine();
        command.addArray ({ host.getFullPathName(), WindowsBuild::path (plugin), "--out", WindowsBuild::path (wav) });
        ASSERT_TRUE (wine.start (withLength (command),
                                 juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        output = wine.readAllProcessOutput();
        ASSERT_TRUE (wine.waitForProcessToFinish (120000)) << output;
        ASSERT_EQ (wine.getExitCode(), 0u) << output;

        const auto render = readWav (wav);
        ASSERT_EQ (render.getNumChannels(), reference.getNumChannels()) << output;
        ASSERT_EQ (render.getNumSamples(), reference.getNumSamples()) << output;

        SampleCheck check;
        check.add (render);
        EXPECT_TRUE (check.clean());
        EXPECT_GT (decibels (check.peak), -20.0f);
        const auto difference = differenceDecibels (render, reference);
        EXPECT_LT (difference, -80.0f);
        std::cout << plugin.getFileName() << " against the Linux VST3: largest difference " << difference << " dBFS" << std::endl;
        EXPECT_FALSE (HasFailure()) << output;
    }

    lyrntest::setEnvironment (corvane::dataRootVariable, root.getFullPathName());
}
