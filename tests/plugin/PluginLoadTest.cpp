// Loads the built plug-ins through JUCE's hosting classes, as a host would.

#include "tests/support/MessagePump.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TestEnvironment.h"
#include "tools/PluginHost.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
struct Format
{
    const char* name;
    const char* path;
};

const Format formats[] = {
    { "VST3", LYRN_VST3_PATH },
    { "VST2", LYRN_VST2_PATH },
};

class PluginLoadTest : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override { PluginHost::addFormats (formatManager); }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = PluginHost::load (formatManager, juce::File (GetParam().path), 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static int countOwnParameters (juce::AudioPluginInstance& instance)
    {
        // The VST3 client adds "Bypass" and, for MIDI-controller emulation,
        // parameters of its own after ours.
        int count = 0;

        for (auto* p : instance.getParameters())
            if (! p->getName (100).startsWith ("MIDI CC ") && p->getName (100) != "Bypass")
                ++count;

        return count;
    }

    juce::AudioPluginFormatManager formatManager;
};
} // namespace

TEST_P (PluginLoadTest, PublishesIdentityParametersAndBuses)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    const auto desc = instance->getPluginDescription();
    EXPECT_EQ (instance->getName(), "Lyrn IV");
    EXPECT_EQ (desc.manufacturerName, "Corvane");
    EXPECT_TRUE (desc.isInstrument);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);

    EXPECT_EQ (countOwnParameters (*instance), 117);
    EXPECT_EQ (instance->getParameters()[2]->getName (100), "Master Volume");
    EXPECT_EQ (instance->getParameters()[2]->getCurrentValueAsText(), "-3.35 dB");
    EXPECT_EQ (instance->getParameters()[116]->getName (100), "Reverb State");

    if (juce::String (GetParam().name) == "VST3")
    {
        const auto groups = instance->getParameterTree().getSubgroups (false);
        juce::StringArray names;

        for (auto* g : groups)
            names.add (g->getName());

        for (auto* expected : { "Global", "Layer A", "Layer B", "Phaser", "Chorus", "Ensemble", "Reverb" })
            EXPECT_TRUE (names.contains (expected)) << expected;

        bool hasBypass = false;
        for (auto* p : instance->getParameters())
            hasBypass = hasBypass || p->getName (100) == "Bypass";
        EXPECT_TRUE (hasBypass);
    }

    auto layout = instance->getBusesLayout();
    layout.getChannelSet (false, 0) = juce::AudioChannelSet::mono();
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout));
    layout.getChannelSet (false, 0) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout));
    layout.getChannelSet (false, 0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout));
}

TEST_P (PluginLoadTest, StateRoundTripsIntoASecondInstance)
{
    auto first = load();
    auto second = load();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    auto* gain = first->getParameters()[2];
    auto* chorusMode = first->getParameters()[100];
    gain->setValueNotifyingHost (0.25f);
    chorusMode->setValueNotifyingHost (1.0f);

    juce::MemoryBlock chunk;
    first->getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 0u);
    second->setStateInformation (chunk.getData(), (int) chunk.getSize());

    // The plug-in restores on its own message thread; the host's call waits
    // for it only a while, which a loaded machine can outlast.
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return std::abs (second->getParameters()[2]->getValue() - 0.25f) < 1e-6f; }));
    EXPECT_NEAR (second->getParameters()[2]->getValue(), 0.25f, 1e-6f);
    EXPECT_EQ (second->getParameters()[100]->getCurrentValueAsText(), "4");

    // Bad chunks restore nothing and crash nothing.
    juce::Random random (1234);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    second->setStateInformation (noise.getData(), (int) noise.getSize());
    second->setStateInformation (chunk.getData(), 0);
    EXPECT_NEAR (second->getParameters()[2]->getValue(), 0.25f, 1e-6f);
}

TEST_P (PluginLoadTest, RendersSilenceWithoutNotes)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    const auto audio = PluginHost::render (*instance, {}, 48000.0, 512, 0.5);
    instance->releaseResources();
    EXPECT_EQ (audio.getNumChannels(), 2);
    // The layer EQs keep their filters out of denormals with a guard signal
    // and dither: silence leaves far below -120 dBFS, not as exact zeros.
    EXPECT_LT (audio.getMagnitude (0, audio.getNumSamples()), 1.0e-6f);
}

TEST_P (PluginLoadTest, SurvivesRepeatedCreateAndDestroy)
{
    for (int i = 0; i < 20; ++i)
    {
        auto instance = load();
        ASSERT_NE (instance, nullptr);

        if (i % 2 == 0)
            instance->prepareToPlay (44100.0, 256);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginLoadTest, ::testing::ValuesIn (formats),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

#if JUCE_LINUX
namespace
{
bool vst2ModuleMapped()
{
    const auto module = juce::File (LYRN_VST2_PATH).getFileName();

    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/maps").loadFileAsString()))
        if (line.endsWith (module))
            return true;

    return false;
}
} // namespace

constexpr bool sanitized = lyrntest::underSanitizers;

// The VST2 module loaded, played, closed and unloaded again and again, as a
// host's scan or a project reload does (its last instance closes it): the
// process's mapped memory ends where it started (after a first round: JUCE's
// hosting keeps what it keeps). The module leaves the process at each close
// and comes back anew: it exports its entry points only, none of the "unique"
// objects g++ makes of the standard library's, which the loader would keep
// loaded for good.
TEST (PluginModule, UnloadedAndLoadedAgainLeavesTheMappedMemoryWhereItStarted)
{
    juce::AudioPluginFormatManager formatManager;
    PluginHost::addFormats (formatManager);

    auto round = [&]
    {
        juce::String error;
        auto instance = PluginHost::load (formatManager, juce::File (LYRN_VST2_PATH), 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        instance->processBlock (buffer, midi);
        instance->releaseResources();
        instance.reset();
    };

    round();
    EXPECT_FALSE (vst2ModuleMapped()) << "the module stayed loaded after its last instance closed";
    lyrntest::trimHeap();
    const auto before = lyrntest::mappedBytes();

    for (int i = 0; i < 10; ++i)
        round();

    lyrntest::trimHeap();
    const auto grown = lyrntest::mappedBytes() - before;
    std::printf ("[ figures  ] after 10 more loads of the module: process %+.0f KiB mapped, the module %s\n",
                 grown / 1024.0, vst2ModuleMapped() ? "kept loaded" : "unloaded");
    EXPECT_FALSE (vst2ModuleMapped());

    // Under the sanitizers their own books grow.
    if (! sanitized)
    {
        // Within half a slab: what the fork-safe heap kept would be whole slabs
        // of 1 MiB; the C++ heap's top moves by some pages with how it is cut up.
        EXPECT_LE (grown, 512.0 * 1024.0);
    }
}
#endif
