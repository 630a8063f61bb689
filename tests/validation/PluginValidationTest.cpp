// The built VST3 and VST2 plug-ins, loaded through JUCE's hosting classes and
// put through what a strict validator and a strict host do to an instrument.

#include "tests/support/MessagePump.h"
#include "tools/PluginHost.h"
#include "validation/ValidationSupport.h"

#include <gtest/gtest.h>

using namespace lyrn::validation;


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

constexpr int numOwnParameters = 117; // ours come first; the VST3 client adds its own after them

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

// JUCE's VST2 host wraps the plug-in's chunk in a bank header of 160 bytes and
// parses that header itself, reading fields before it checks the size. Fuzzing
// is aimed at our plug-in, so VST2 chunks are fuzzed inside a well-formed
// header (its fields are big-endian).
constexpr size_t vst2HeaderSize = 160;

bool isVst2 (const Format& format) { return juce::String (format.name) == "VST2"; }

juce::MemoryBlock payloadOf (const Format& format, const juce::MemoryBlock& hostChunk)
{
    if (! isVst2 (format) || hostChunk.getSize() < vst2HeaderSize)
        return hostChunk;

    return { static_cast<const char*> (hostChunk.getData()) + vst2HeaderSize, hostChunk.getSize() - vst2HeaderSize };
}

juce::MemoryBlock hostChunkFor (const Format& format, const juce::MemoryBlock& goodHostChunk, const juce::MemoryBlock& payload)
{
    if (! isVst2 (format) || goodHostChunk.getSize() < vst2HeaderSize
        || std::memcmp (static_cast<const char*> (goodHostChunk.getData()) + 8, "FBCh", 4) != 0)
        return payload;

    juce::MemoryBlock chunk (goodHostChunk.getData(), vst2HeaderSize);
    chunk.append (payload.getData(), payload.getSize());

    auto* bytes = static_cast<char*> (chunk.getData());
    const auto putBigEndian = [bytes] (size_t offset, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + (size_t) i] = (char) (value >> (24 - 8 * i));
    };

    putBigEndian (4, (juce::uint32) (chunk.getSize() - 8));
    putBigEndian (vst2HeaderSize - 4, (juce::uint32) payload.getSize());
    return chunk;
}

/** A phrase of about 0.2 s at any rate. */
Phrase shortPhrase (double rate)
{
    return makePhrase ((int) (0.01 * rate), (int) (0.04 * rate), (int) (0.05 * rate));
}

class PluginValidation : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override { PluginHost::addFormats (formatManager); }

    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512, bool prepare = true)
    {
        juce::String error;
        auto instance = PluginHost::load (formatManager, juce::File (GetParam().path), rate, block, error);
        EXPECT_NE (instance, nullptr) << error;

        if (instance != nullptr && prepare)
        {
            instance->setRateAndBufferSizeDetails (rate, block);
            instance->prepareToPlay (rate, block);
        }

        return instance;
    }

    /** One block with a note in it renders clean output. */
    static void expectRendersCleanly (juce::AudioProcessor& instance)
    {
        Phrase note { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                      { 200, juce::MidiMessage::noteOff (1, 60) } };
        SampleCheck check;
        check.add (render (instance, note, 256, fixedBlocks (256)));
        EXPECT_TRUE (check.clean());
    }

    juce::AudioPluginFormatManager formatManager;
};
} // namespace

// Every rate (1234.5678 Hz included) and block size (empty blocks, odd sizes,
// random sizes and, for VST2, blocks beyond the announced 512): no NaN,
// infinity or denormal. A VST3 host must not exceed the block size it
// announced, and the VST3 client writes each block into a scratch buffer of
// that size, so the VST3 plug-in is announced the largest block it gets.
TEST_P (PluginValidation, EveryRateAndBlockSizeGivesCleanOutput)
{
    const bool vst3 = juce::String (GetParam().name) == "VST3";
    const int announced = vst3 ? 4096 : 512;
    const std::pair<const char*, std::function<BlockSizes()>> blockCases[] = {
        { "0", [] { return emptyBlocksBetween (64); } }, { "1", [] { return fixedBlocks (1); } },
        { "17", [] { return fixedBlocks (17); } },       { "32", [] { return fixedBlocks (32); } },
        { "64", [] { return fixedBlocks (64); } },       { "100", [] { return fixedBlocks (100); } },
        { "512", [] { return fixedBlocks (512); } },     { "1024", [] { return fixedBlocks (1024); } },
        { "4096", [] { return fixedBlocks (4096); } },   { "random", [=] { return randomBlocks (vst3 ? 4096 : 5000, 3); } },
    };

    for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 1234.5678 })
    {
        auto instance = load (rate, announced);
        ASSERT_NE (instance, nullptr);
        const auto phrase = shortPhrase (rate);
        const int total = juce::jmax (600, (int) (0.2 * rate));

        for (const auto& [name, sizes] : blockCases)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks " << name);
            SampleCheck check;
            check.add (render (*instance, phrase, total, sizes()));
            EXPECT_TRUE (check.clean()) << check.nonFinite << " non-finite, " << check.denormal << " denormal";
        }

        instance->releaseResources();
    }
}

// A mono output bus gets the same treatment at two rates.
TEST_P (PluginValidation, MonoOutputGivesCleanOutput)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        auto instance = load (rate, 512, false);
        ASSERT_NE (instance, nullptr);
        auto layout = instance->getBusesLayout();
        layout.getChannelSet (false, 0) = juce::AudioChannelSet::mono();
        ASSERT_TRUE (instance->setBusesLayout (layout));
        instance->prepareToPlay (rate, 512);
        ASSERT_EQ (instance->getTotalNumOutputChannels(), 1);

        SampleCheck check;
        check.add (render (*instance, shortPhrase (rate), (int) (0.2 * rate), fixedBlocks (100)));
        EXPECT_TRUE (check.clean());
    }
}

// Every parameter automated in 32-sample slices while notes play, each to
// random values many times over.
TEST_P (PluginValidation, AutomationOfEveryParameterIn32SampleSlices)
{
    auto instance = load (48000.0, 32);
    ASSERT_NE (instance, nullptr);
    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), numOwnParameters);

    const auto phrase = makePhrase (0, 24000, 30000);
    juce::Random random (42);
    int next = 0;

    const auto out = render (*instance, phrase, 72000, fixedBlocks (32), [&] (int, int)
    {
        for (int k = 0; k < 8; ++k)
            params[next++ % numOwnParameters]->setValue (random.nextFloat());
    });

    EXPECT_GT (next, 100 * numOwnParameters);
    SampleCheck check;
    check.add (out);
    EXPECT_TRUE (check.clean()) << check.nonFinite << " non-finite, " << check.denormal << " denormal";
}

// Every parameter at random values, the state saved, restored into a fresh
// instance and saved again: the two chunks are the same bytes (100 rounds).
TEST_P (PluginValidation, StateSurvivesAFreshInstanceByteForByte)
{
    auto source = load();
    ASSERT_NE (source, nullptr);
    const auto& params = source->getParameters();
    juce::Random random (7);

    for (int round = 0; round < 100; ++round)
    {
        SCOPED_TRACE (round);

        for (int i = 0; i < numOwnParameters; ++i)
            params[i]->setValueNotifyingHost (random.nextFloat());

        const auto first = stateOf (*source);
        ASSERT_GT (first.getSize(), 0u);

        auto fresh = load (48000.0, 512, false);
        ASSERT_NE (fresh, nullptr);
        fresh->setStateInformation (first.getData(), (int) first.getSize());
        lyrntest::pumpMessages();
        const auto second = stateOf (*fresh);

        EXPECT_TRUE (first == second) << first.getSize() << " and " << second.getSize() << " bytes";

        for (int i = 0; i < numOwnParameters; ++i)
            EXPECT_EQ (fresh->getParameters()[i]->getCurrentValueAsText(), params[i]->getCurrentValueAsText()) << i;

        if (testing::Test::HasFailure())
            break;
    }
}

// Random bytes, truncations, bit flips, wrong roots and hostile values: a
// chunk restores what it can or nothing, and never crashes or poisons the sound.
TEST_P (PluginValidation, FuzzedStateChunksNeverCrash)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->getParameters()[2]->setValueNotifyingHost (0.3f);
    const auto goodHostChunk = stateOf (*instance);
    const auto good = payloadOf (GetParam(), goodHostChunk);
    juce::Random random (99);

    std::vector<juce::MemoryBlock> chunks;

    for (int i = 0; i < 60; ++i) // random bytes
    {
        juce::MemoryBlock noise ((size_t) random.nextInt (3000));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        chunks.push_back (noise);
    }

    for (size_t size = 0; size < good.getSize(); size += juce::jmax<size_t> (1, good.getSize() / 60)) // truncations
        chunks.emplace_back (good.getData(), size);

    for (int i = 0; i < 120; ++i) // bit flips, one to eight
    {
        auto flipped = good;
        auto* bytes = static_cast<juce::uint8*> (flipped.getData());

        for (int k = 1 + random.nextInt (8); --k >= 0;)
            bytes[random.nextInt ((int) flipped.getSize())] ^= (juce::uint8) (1 << random.nextInt (8));

        chunks.push_back (flipped);
    }

    auto xmlChunk = [&] (const juce::String& text)
    {
        juce::MemoryBlock chunk;

        if (auto xml = juce::parseXML (text))
            juce::AudioProcessor::copyXmlToBinary (*xml, chunk);

        chunks.push_back (chunk);
    };

    xmlChunk ("<patch/>");
    xmlChunk ("<STATE/>");
    xmlChunk ("<parameter_data><PARAM id=\"MasterGain\" value=\"0.1\"/></parameter_data>");
    xmlChunk ("<STATE><PerInstanceSettings SOLO_MODE=\"banana\" GLOBAL_TEMPO=\"-1e38\" ReverbPreset=\"99\"/></STATE>");
    xmlChunk ("<STATE><PerInstanceSettings GLOBAL_TEMPO=\"nan\" PhaserLock=\"7\"/></STATE>");

    for (const auto* value : { "nan", "inf", "-inf", "1e38", "-1e38", "abc", "", "0x7fffffff" })
    {
        juce::String params;

        for (int i = 0; i < numOwnParameters; ++i)
        {
            auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (instance->getParameters()[i]);
            params << "<PARAM id=\"" << (p != nullptr ? p->getParameterID() : juce::String (i)) << "\" value=\"" << value << "\"/>";
        }

        for (auto* id : { "MasterGain", "LayerAFilterCutoff", "ReverbDecay", "LayerATune", "EnsembleType", "LayerAFXState" })
            params << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";

        xmlChunk ("<STATE><parameter_data>" + params + "<Layer id=\"A\" path=\"" + value + "\" cpt=\"../../etc/passwd\"/></parameter_data></STATE>");
    }

    {
        juce::String deep;
        for (int i = 0; i < 2000; ++i) deep << "<a>";
        for (int i = 0; i < 2000; ++i) deep << "</a>";
        xmlChunk ("<STATE><parameter_data>" + deep + "</parameter_data></STATE>");
    }

    for (size_t i = 0; i < chunks.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto chunk = hostChunkFor (GetParam(), goodHostChunk, chunks[i]);
        instance->setStateInformation (chunk.getData(), (int) chunk.getSize());
        lyrntest::pumpMessages();
        expectRendersCleanly (*instance);

        if (testing::Test::HasFailure())
            break;
    }

    // And a good chunk still restores.
    instance->setStateInformation (goodHostChunk.getData(), (int) goodHostChunk.getSize());
    lyrntest::pumpMessages();
    EXPECT_NEAR (instance->getParameters()[2]->getValue(), 0.3f, 1.0e-6f);
}

// Two instances in one process share tables, the props file and the bank
// library but nothing of each other's state or sound.
TEST_P (PluginValidation, TwoInstancesDoNotInterfere)
{
    const auto phrase = shortPhrase (48000.0);
    const int total = 94 * 256; // whole blocks

    // Each instance reads its factory patch's banks in the background; give
    // that the time a host would before comparing what they play.
    const auto settle = [] { juce::Thread::sleep (1500); };

    auto alone = load();
    ASSERT_NE (alone, nullptr);
    settle();
    const auto reference = render (*alone, phrase, total, fixedBlocks (256));
    alone.reset();

    auto first = load();
    auto second = load();
    ASSERT_TRUE (first != nullptr && second != nullptr);
    settle();

    const auto firstState = stateOf (*first);
    juce::Random random (3);

    for (int i = 0; i < numOwnParameters; ++i)
        second->getParameters()[i]->setValueNotifyingHost (random.nextFloat());

    juce::AudioBuffer<float> out (2, total);
    juce::AudioBuffer<float> block (2, 256), other (2, 256);
    juce::MidiBuffer midi, otherMidi;
    size_t next = 0;

    for (int pos = 0; pos < total; pos += 256)
    {
        midi.clear();

        while (next < phrase.size() && phrase[next].position < pos + 256)
        {
            midi.addEvent (phrase[next].message, phrase[next].position - pos);
            ++next;
        }

        otherMidi.clear();
        otherMidi.addEvent (juce::MidiMessage::noteOn (2, 40 + (pos / 256) % 40, (juce::uint8) 127), 0);
        block.clear();
        other.clear();
        second->processBlock (other, otherMidi);
        first->processBlock (block, midi);
        out.copyFrom (0, pos, block, 0, 0, 256);
        out.copyFrom (1, pos, block, 1, 0, 256);

        if (pos % 4096 == 0)
            stateOf (*second); // writes the shared props file too
    }

    EXPECT_LT (peakDifference (reference, out), 1.0e-5f);
    EXPECT_TRUE (firstState == stateOf (*first));
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginValidation, ::testing::ValuesIn (formats),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });
