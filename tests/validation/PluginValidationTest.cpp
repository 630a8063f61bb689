// The built VST3 and VST2 plug-ins, loaded through JUCE's hosting classes and
// put through what a strict validator and a strict host do to an instrument.

#include "core/Lyrn2AudioProcessor.h"
#include "tests/support/MessagePump.h"
#include "tools/PluginHost.h"
#include "tools/SampleSynth.h"
#include "validation/ValidationSupport.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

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

/** Our parameters' IDs and defaults, in host order, from an instance of our own:
    a VST2 host knows no defaults, and names may be shortened. */
struct OwnParameters
{
    OwnParameters()
    {
        Lyrn2AudioProcessor processor;

        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            {
                ids.add (ranged->getParameterID());
                defaults.push_back (ranged->getDefaultValue());
            }
    }

    static const OwnParameters& get()
    {
        static const OwnParameters own;
        return own;
    }

    juce::StringArray ids;
    std::vector<float> defaults;
};

juce::AudioProcessorParameter* parameterWithID (juce::AudioProcessor& instance, const juce::String& id)
{
    const int index = OwnParameters::get().ids.indexOf (id);
    return index >= 0 && index < instance.getParameters().size() ? instance.getParameters()[index] : nullptr;
}

void setEveryParameterToItsDefault (juce::AudioProcessor& instance)
{
    const auto& defaults = OwnParameters::get().defaults;
    const auto& params = instance.getParameters();

    for (size_t i = 0; i < defaults.size() && (int) i < params.size(); ++i)
        params[(int) i]->setValueNotifyingHost (defaults[i]);
}

/** Blocks of 64 samples lasting about the given time. */
int gridSamples (double seconds, double rate)
{
    return juce::jmax (1, juce::roundToInt (seconds * rate / 64.0)) * 64;
}

/** Waits until both layers of a hosted instance play their banks, which load in
    the background after the instance is built: probe notes on the top key,
    which sounds once every sound of a layer has loaded (they load in root
    order), with the other layer's key range shut (a key range takes effect at
    once: no glide of a voice is left half done), until each layer sounds alone.
    Then a second of silence lets the probes' releases end. The probes render
    whole grid steps. */
bool waitUntilBothLayersSound (juce::AudioProcessor& instance, double rate)
{
    auto* highA = parameterWithID (instance, "LayerAHighNote");
    auto* highB = parameterWithID (instance, "LayerBHighNote");

    if (highA == nullptr || highB == nullptr)
        return false;

    const int probeLength = gridSamples (0.1, rate);
    const Phrase probe { { 0, juce::MidiMessage::noteOn (1, 84, (juce::uint8) 127) }, // 96 inside
                         { probeLength / 2, juce::MidiMessage::noteOff (1, 84) } };
    bool sounding = true;

    for (auto* shut : { highB, highA })
    {
        const float open = shut->getValue();
        shut->setValueNotifyingHost (0.0f);
        const bool heard = lyrntest::pumpUntil ([&]
        {
            return render (instance, probe, probeLength, fixedBlocks (64)).getMagnitude (0, probeLength / 2) > 0.01f;
        }, 30000);

        // Once more from a whole sound: a probe that heard a sound arrive part
        // way through left its voice's filter in a state of its own.
        render (instance, probe, probeLength, fixedBlocks (64));
        shut->setValueNotifyingHost (open);
        sounding = sounding && heard;
    }

    render (instance, {}, gridSamples (1.0, rate), fixedBlocks (64));
    return sounding;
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

        // The plug-in restores on its own message thread, and the host's call
        // waits for that only a while, which a loaded machine can outlast
        // (until then the state read back is the chunk handed over).
        EXPECT_TRUE (lyrntest::pumpUntil ([&]
        {
            for (int i = 0; i < numOwnParameters; ++i)
                if (fresh->getParameters()[i]->getCurrentValueAsText() != params[i]->getCurrentValueAsText())
                    return false;
            return true;
        }));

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
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return std::abs (instance->getParameters()[2]->getValue() - 0.3f) < 1.0e-6f; }))
        << instance->getParameters()[2]->getValue();
}

// Two instances in one process share tables, the props file and the bank
// library but nothing of each other's state or sound.
TEST_P (PluginValidation, TwoInstancesDoNotInterfere)
{
    const auto phrase = shortPhrase (48000.0);
    const int total = 94 * 256; // whole blocks

    // Each instance reads its factory patch's banks in the background: wait
    // until it has none queued or running, as it tells through its own
    // extension (a render would change what the next render plays).
    const auto settle = [] (juce::AudioPluginInstance& instance)
    {
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return PluginHost::pendingLoads (instance) == 0; }, 120000))
            << "pending loads: " << PluginHost::pendingLoads (instance);
    };

    auto alone = load();
    ASSERT_NE (alone, nullptr);
    settle (*alone);
    const auto reference = render (*alone, phrase, total, fixedBlocks (256));
    alone.reset();

    auto first = load();
    auto second = load();
    ASSERT_TRUE (first != nullptr && second != nullptr);
    settle (*first);
    settle (*second);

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

// Through the built plug-ins, every parameter at its default and both layers
// playing the generated banks: a phrase whose events sit off the 64-sample
// grid and off every block boundary plays the same samples for every host
// block size. Events used to take effect where the host's block began.
// JUCE's VST3 host hands controllers, bend and pressure over as parameter
// changes without a sample position, so the VST3 phrase holds its notes only.
TEST_P (PluginValidation, OutputDoesNotDependOnTheHostBlockSize)
{
    constexpr double rate = 48000.0;
    constexpr int announced = 4096;
    auto phrase = makePhrase (1000, 9600, 7200, Placement::offGrid);

    if (! isVst2 (GetParam()))
        phrase.erase (std::remove_if (phrase.begin(), phrase.end(), [] (const auto& e) { return ! e.message.isNoteOnOrOff(); }),
                      phrase.end());

    const int total = phraseEnd (phrase) + 4800;

    auto play = [&] (const BlockSizes& sizes)
    {
        auto instance = load (rate, announced);
        juce::AudioBuffer<float> out;

        if (instance != nullptr)
        {
            setEveryParameterToItsDefault (*instance);
            EXPECT_TRUE (waitUntilBothLayersSound (*instance, rate));
            out = render (*instance, phrase, total, sizes);
        }

        return out;
    };

    const auto reference = play (fixedBlocks (64));
    SampleCheck check;
    check.add (reference);
    ASSERT_TRUE (check.clean());
    ASSERT_GT (check.peak, 0.05f);

    const std::pair<const char*, BlockSizes> cases[] = {
        { "1", fixedBlocks (1) },     { "17", fixedBlocks (17) },         { "100", fixedBlocks (100) },
        { "512", fixedBlocks (512) }, { "random", randomBlocks (700, 5) },
    };

    for (const auto& [name, sizes] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_LT (peakDifference (reference, play (sizes)), 1.0e-5f);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginValidation, ::testing::ValuesIn (formats),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

// Note 60 (72 inside: the keyboard range setting is off) plays 523.25 Hz within
// 1 cent: the generated samples' own pitch, and the built VST3 playing both
// layers of the generated banks with every parameter at its default, at three
// host rates, and with the start patch (its ensemble, phaser and reverb
// audible). The read step used to be truncated to 8 fraction bits (1.5 cents
// flat at 48 kHz, 9 at 96), and the generator rounded every partial to whole
// cycles of a fixed loop (2.5 cents sharp here with the suite's short loops,
// tens of cents for low notes). Both banks play the same loop length here, so
// every row at the defaults plays the strings sample's own pitch to a
// hundredth of a cent.
TEST (PluginTuning, NoteSixtyPlaysInTune)
{
    constexpr double exact = 523.2511306011972;
    constexpr int note = 72;
    const auto options = contentOptions();
    const auto archives = content::ContentGenerator::standardArchives();
    const auto& library = archives.front().banks; // the start patch's banks: strings on A, choir on B

    struct Case
    {
        const char* name;
        std::function<juce::AudioBuffer<float> (double&)> play; // sets the rate it played at
        bool plain = true; // no effect or modulation between the sample and the output
    };

    auto sampleOf = [&] (int bank)
    {
        return [&, bank] (double& rate)
        {
            const auto& spec = library[(size_t) bank];
            content::SampleSynth::Settings settings;
            settings.timbre = spec.timbre;
            settings.format = spec.format;
            settings.stereo = spec.stereo;
            settings.sampleRate = rate = options.sampleRate;
            settings.loopSeconds = options.loopSeconds;
            settings.seed = (juce::uint32) spec.folder.hashCode();
            const auto file = content::SampleSynth::renderNote (settings, note);
            const auto layout = content::SampleSynth::getLayout (settings, note);

            juce::AudioFormatManager decoders;
            decoders.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (decoders.createReaderFor (std::make_unique<juce::MemoryInputStream> (file, false)));
            juce::AudioBuffer<float> decoded ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&decoded, 0, decoded.getNumSamples(), 0, true, true);

            // The loop, over and over, as a voice holding the note reads it.
            const int loop = layout.loopEnd - layout.loopStart;
            juce::AudioBuffer<float> held (decoded.getNumChannels(), (int) (3.5 * rate));

            for (int i = 0; i < held.getNumSamples(); ++i)
                for (int ch = 0; ch < held.getNumChannels(); ++ch)
                    held.setSample (ch, i, decoded.getSample (ch, layout.loopStart + i % loop));

            return held;
        };
    };

    auto pluginAt = [&] (double hostRate, bool startPatch = false)
    {
        return [hostRate, startPatch] (double& rate)
        {
            rate = hostRate;
            juce::AudioPluginFormatManager formatManager;
            PluginHost::addFormats (formatManager);
            juce::String error;
            auto instance = PluginHost::load (formatManager, juce::File (formats[0].path), rate, 512, error);
            juce::AudioBuffer<float> out;

            if (instance == nullptr)
            {
                ADD_FAILURE() << error;
                return out;
            }

            instance->setRateAndBufferSizeDetails (rate, 512);
            instance->prepareToPlay (rate, 512);
            if (! startPatch)
                setEveryParameterToItsDefault (*instance);

            EXPECT_TRUE (waitUntilBothLayersSound (*instance, rate));
            return render (*instance, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } }, (int) (3.5 * rate), fixedBlocks (512));
        };
    };

    const Case cases[] {
        { "strings sample", sampleOf (1) }, { "choir sample", sampleOf (2) },
        { "VST3 at 44.1 kHz", pluginAt (44100.0) }, { "VST3 at 48 kHz", pluginAt (48000.0) },
        { "VST3 at 96 kHz", pluginAt (96000.0) }, { "VST3 at 48 kHz, start patch", pluginAt (48000.0, true), false },
    };

    double samplePitch = 0.0; // the played rows match it to a hundredth of a cent

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double rate = 0.0;
        const auto audio = c.play (rate);
        ASSERT_GT (audio.getNumSamples(), 0);
        ASSERT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.01f);
        const double f = heldNotePitch (audio, (int) (2.5 * rate), (int) (0.5 * rate), rate, exact, options.loopSeconds);
        std::printf ("%s: %.4f Hz, %+.3f cents\n", c.name, f, centsBetween (f, exact));
        EXPECT_NEAR (centsBetween (f, exact), 0.0, 1.0) << f << " Hz";

        if (samplePitch == 0.0)
        {
            samplePitch = f;
        }
        else if (c.plain)
        {
            EXPECT_NEAR (centsBetween (f, samplePitch), 0.0, 0.01) << f << " Hz";
        }
    }
}
