#include "core/Lyrn2AudioProcessor.h"
#include "tests/support/EqualiserDither.h"
#include "tests/support/MessagePump.h"
#include "support/RealtimeCheck.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
/** Stands in for a layer's voices: always adds a known left/right value, and
    logs what it is asked to do. */
struct ProbeVoice : juce::SynthesiserVoice
{
    ProbeVoice (float leftValue, float rightValue, std::vector<std::string>* logToUse)
        : left (leftValue), right (rightValue), log (logToUse) {}

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    void startNote (int note, float, juce::SynthesiserSound*, int) override
    {
        if (log != nullptr)
            log->push_back ("note " + std::to_string (note));
    }

    void stopNote (float, bool) override
    {
        if (log != nullptr)
            log->push_back ("stop");

        clearCurrentNote();
    }

    void renderNextBlock (juce::AudioBuffer<float>& buffer, int start, int n) override
    {
        if (log != nullptr)
            log->push_back ("render " + std::to_string (start) + " " + std::to_string (n));

        for (int i = start; i < start + n; ++i)
        {
            buffer.addSample (0, i, left);
            buffer.addSample (1, i, right);
        }
    }

    float left, right;
    std::vector<std::string>* log;
};

struct HostPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);

        if (hasBpm)
            info.setBpm (bpm);

        return info;
    }

    bool hasPosition = true, hasBpm = true, playing = false;
    double bpm = 120.0;
};

/** A prepared processor whose layers are probes: A adds (1, 2), B (10, 20). */
struct Rig
{
    static constexpr float layerAValue[2] { 1.0f, 2.0f };
    static constexpr float layerBValue[2] { 10.0f, 20.0f };

    explicit Rig (bool logging = true)
    {
        auto* logA = logging ? &this->logA : nullptr;
        auto* logB = logging ? &this->logB : nullptr;
        // The probes replace the layers' own voices.
        for (int layer = 0; layer < 2; ++layer)
        {
            auto& synth = processor->getLayerSynthesiser (layer);
            synth.clearVoices();
            synth.addVoice (layer == 0 ? new ProbeVoice (layerAValue[0], layerAValue[1], logA)
                                       : new ProbeVoice (layerBValue[0], layerBValue[1], logB));
            synth.collectSoundsAndVoices();
        }
        processor->prepareToPlay (48000.0, 512);
        midi.ensureSize (8192);
        processor->getWidth().setTrace (&widthTrace);
        processor->getPhaser().setTrace (&phaserTrace);
        processor->getChorus().setTrace (&chorusTrace);
        processor->getEnsemble1().setTrace (&ensembleTrace);
        processor->getReverb().setTrace (&reverbTrace);
        this->logA.clear();
        this->logB.clear();
    }

    void set (const juce::String& id, float value)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    juce::AudioBuffer<float>& render (int numSamples, int numChannels = 2)
    {
        buffer.setSize (numChannels, numSamples, false, false, true);
        processor->processBlock (buffer, midi);
        return buffer;
    }

    void clearTraces()
    {
        for (auto* trace : { &widthTrace, &phaserTrace, &chorusTrace, &ensembleTrace, &reverbTrace })
            *trace = {};
    }

    std::unique_ptr<Lyrn2AudioProcessor> processor = std::make_unique<Lyrn2AudioProcessor>();
    EffectTrace widthTrace, phaserTrace, chorusTrace, ensembleTrace, reverbTrace;
    std::vector<std::string> logA, logB;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

struct Callback : ::testing::Test, Rig {};
} // namespace

// Events take effect at their own sample: the layers render up to an event,
// hear it, and render on (delivering it before its whole sub-block made a
// note's start depend on where the host's block began).
TEST_F (Callback, RendersInSubBlocksAndDeliversEventsAtTheirOwnSample)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 70);
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, 0.8f), 100); // beyond the block: never delivered
    render (100);

    const std::vector<std::string> expected { "render 0 64", "render 64 6", "note 72", "render 70 30" };
    EXPECT_EQ (logA, expected);
    EXPECT_EQ (logB, expected);
    EXPECT_TRUE (midi.isEmpty()); // the instrument emits no MIDI

    // KeyboardMIDIRange 1: notes pass unshifted, and every lit key and voice is released.
    processor->getUserSettings()->setProperty ("KeyboardMIDIRange", 1, nullptr);
    EXPECT_EQ (logA.back(), "stop");
    logA.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    // Sub-blocks keep to the 64-sample grid counted from the first block: the
    // step that the last block left 36 samples into ends 28 samples in.
    render (32);
    EXPECT_EQ (logA, (std::vector<std::string> { "note 60", "render 0 28", "render 28 4" }));
}

// The settings dialogue stores a layer's MIDI channel as the index of its
// choice: "All" is 0, "1" to "16" are 1 to 16; the default is the text "All".
TEST_F (Callback, LayerMidiChannelFollowsTheStoredChoice)
{
    struct Row { juce::var stored; bool playsChannel1; };
    const Row rows[] = { { 2, false }, { "All", true }, { 0, true }, { 1, true } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.stored.toString());
        processor->getUserSettings()->setProperty ("LayerAMidiChannel", row.stored, nullptr);
        render (64); // a channel change releases the layer's voices first
        logA.clear();

        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 32);
        render (64);
        midi.clear();
        EXPECT_EQ (std::find (logA.begin(), logA.end(), "note 72") != logA.end(), row.playsChannel1);
    }
}

// One row per routing: which layers are sent through the effects, whether the
// effects are on, and which layer is soloed. Layer A adds (1, 2), B (10, 20).
TEST_F (Callback, RoutesEachLayerThroughOrAroundTheEffects)
{
    struct Row { int fxA, fxB; bool effectsOn; int solo; float left, right; double sentPerSample; };
    const Row rows[] = {
        { 1, 1, true,  -1, 11, 22, 33 },
        { 0, 1, true,  -1, 11, 22, 30 },   // A dry, after the reverb
        { 1, 0, true,  -1, 11, 22,  3 },
        { 0, 0, true,  -1, 11, 22,  0 },
        { 1, 1, false, -1, 11, 22, 33 },
        { 1, 1, true,   0,  1,  2,  3 },   // A soloed
        { 0, 1, true,   1, 10, 20, 30 },   // B soloed
        { 1, 0, true,   1, 10, 20,  0 },   // A silenced before the send
        { 1, 1, true,   2, 11, 22, 33 },   // not a layer: both play
    };

    set ("MasterGain", 1.0f); // gain 3.0
    constexpr int n = 128; // two grid steps
    constexpr float gain = 3.0f;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "fxA " << row.fxA << " fxB " << row.fxB << " effects " << row.effectsOn << " solo " << row.solo);

        set ("LayerAFXState", (float) row.fxA);
        set ("LayerBFXState", (float) row.fxB);

        for (auto* id : { "Width", "PhaserState", "ChorusState", "EnsembleState", "ReverbState" })
            set (id, row.effectsOn ? 1.0f : 0.0f);

        processor->getPerInstanceSettings().setProperty ("SOLO_MODE", row.solo, nullptr);

        for (int i = 0; i < 4; ++i) // parameters and the gain glide settle
            render (n);

        clearTraces();
        const auto& out = render (n);

        // The chorus (mix 0) passes its input through an oversampling round trip,
        // transparent to a few parts per million once settled.
        for (int i = 0; i < n; i += 33)
        {
            EXPECT_NEAR (out.getSample (0, i), row.left * gain, 1.0e-4f * row.left * gain) << i;
            EXPECT_NEAR (out.getSample (1, i), row.right * gain, 1.0e-4f * row.right * gain) << i;
        }

        // Each unit runs on every sub-block only when on, and sees only the
        // layers sent to it. The units after the chorus see its oversampling
        // round trip, which moves the sums by parts per million, far beyond
        // what the equalisers' dither does.
        const int subBlocks = row.effectsOn ? 2 : 0;
        const double tolerance = 1.0e-5 * row.sentPerSample * n;

        for (const auto* trace : { &widthTrace, &phaserTrace, &chorusTrace, &ensembleTrace })
        {
            EXPECT_EQ (trace->calls, subBlocks);
            EXPECT_NEAR (trace->inputSum, row.effectsOn ? row.sentPerSample * n : 0.0, tolerance);
        }

        // The reverb runs once over the whole block, before the dry layers join.
        EXPECT_EQ (reverbTrace.calls, row.effectsOn ? 1 : 0);
        EXPECT_EQ (reverbTrace.samples, row.effectsOn ? n : 0);
        EXPECT_NEAR (reverbTrace.inputSum, row.effectsOn ? row.sentPerSample * n : 0.0, tolerance);
    }
}

TEST_F (Callback, MonoOutputReceivesTheSumOfBothChannels)
{
    set ("MasterGain", 1.0f);

    // Both layers dry: nothing but the equalisers' dither meets them on the way.
    set ("LayerAFXState", 0.0f);
    set ("LayerBFXState", 0.0f);

    for (int i = 0; i < 4; ++i)
        render (100, 1);

    // Four dithered samples (1 + 2 + 10 + 20), then three additions and the gain of 3.
    const auto& out = render (100, 1);
    const auto tolerance = lyrntest::EqualiserDither::tolerance (33.0, 3.0, 4, 99.0);
    EXPECT_NEAR (out.getSample (0, 0), 33.0f * 3.0f, tolerance);
    EXPECT_NEAR (out.getSample (0, 99), 33.0f * 3.0f, tolerance);
}

// A gain change ramps linearly over exactly one block per glide step, each ramp
// ending where the next block starts; then the gain holds at 3 x v^2.27.
TEST_F (Callback, MasterGainRampsOverOneBlockThenHolds)
{
    // Layer A alone (left 1, right 2), dry: only its equaliser's dither meets it.
    set ("LayerAFXState", 0.0f);
    set ("LayerBFXState", 0.0f);
    processor->getPerInstanceSettings().setProperty ("SOLO_MODE", 0, nullptr);
    set ("MasterGain", 1.0f);

    for (int i = 0; i < 16; ++i)
        render (64);

    set ("MasterGain", 0.68f);
    constexpr int n = 64;
    std::vector<std::vector<float>> blocks;

    for (int b = 0; b < 5; ++b)
    {
        const auto& out = render (n);
        blocks.emplace_back (out.getReadPointer (0), out.getReadPointer (0) + n);
    }

    // The level 1 is dithered, then multiplied by the gain (itself rounded once);
    // a ramp's gain grows by n additions, and the straight line compared with
    // takes four operations more.
    using lyrntest::EqualiserDither;
    const auto nearly = [] (float expected) { return (float) EqualiserDither::tolerance (1.0, expected, 2, expected); };
    EXPECT_NEAR (blocks[0][0], 3.0f, nearly (3.0f));

    for (int b = 0; b < 4; ++b)
    {
        const auto start = blocks[(size_t) b][0], end = blocks[(size_t) b + 1][0];
        const auto onRamp = (float) EqualiserDither::tolerance (3.0, 3.0, n + 4, 3.0);

        for (int k = 0; k < n; ++k)
            EXPECT_NEAR (blocks[(size_t) b][(size_t) k], start + (float) k * (end - start) / (float) n, onRamp) << b << ":" << k;
    }

    const auto held = 3.0f * std::pow (0.68f, 2.27f);
    EXPECT_NEAR (held, 1.25f, 1.0e-3f);
    EXPECT_NE (blocks[2][0], held);         // a message-thread change glides over three blocks
    EXPECT_NEAR (blocks[3][0], held, nearly (held));
    EXPECT_NEAR (blocks[3][n - 1], held, nearly (held));
    EXPECT_NEAR (blocks[4][n - 1], held, nearly (held));
}

// The message thread comes first and goes last.
struct MessageThreadFirst
{
    juce::ScopedJuceInitialiser_GUI juce;
};

struct TempoAndTransport : ::testing::Test, MessageThreadFirst, Rig
{
    HostPlayHead host;

    TempoAndTransport() { processor->setPlayHead (&host); }
    ~TempoAndTransport() override { processor->setPlayHead (nullptr); }

    int lfoRestarts() { return processor->getLayerSynthesiser (0).getLfoPhaseResetCount(); }
};

TEST_F (TempoAndTransport, FollowsTheHostTempo)
{
    struct Row { bool position, hasBpm; double bpm; float expected; };
    const Row rows[] = {
        { true,  true,  90.0,  90.0f },
        { true,  false, 0.0,  120.0f },     // no tempo from the host
        { true,  true,  77.0,  77.0f },
        { true,  true,  0.0,  120.0f },     // 0 counts as none
        { true,  true,  140.0, 140.0f },
        { false, true,  60.0, 140.0f },     // no position: left as it is
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.bpm);
        host.hasPosition = row.position;
        host.hasBpm = row.hasBpm;
        host.bpm = row.bpm;
        render (64);
        EXPECT_EQ (processor->getTempo(), row.expected);
        EXPECT_EQ (processor->getPhaser().getTempo(), row.expected);
    }

    // The host's tempo reaches the per-instance settings on the message thread,
    // at the shared update timer's next tick.
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return (double) processor->getPerInstanceSettings()["GLOBAL_TEMPO"] == 140.0; }));

    // A tempo set from the settings reaches the units with the next block.
    host.hasPosition = false;
    processor->getPerInstanceSettings().setProperty ("GLOBAL_TEMPO", 100.0, nullptr);
    EXPECT_EQ (processor->getTempo(), 100.0f);
    EXPECT_EQ (processor->getPhaser().getTempo(), 140.0f);
    render (64);
    EXPECT_EQ (processor->getPhaser().getTempo(), 100.0f);

    processor->getPerInstanceSettings().setProperty ("GLOBAL_TEMPO", 0.0, nullptr); // ignored
    EXPECT_EQ (processor->getTempo(), 100.0f);
}

TEST_F (TempoAndTransport, TransportStartAndStop)
{
    render (64);
    const auto before = lfoRestarts();

    host.playing = true;
    render (64);
    render (64);
    EXPECT_EQ (lfoRestarts(), before + 1);
    EXPECT_EQ (processor->getLayerSynthesiser (1).getLfoPhaseResetCount(), before + 1);

    host.bpm = 100.0; // a tempo change while playing restarts the LFOs once
    render (64);
    EXPECT_EQ (lfoRestarts(), before + 2);

    host.bpm = 133.333333; // not a float: still restarts only once
    render (64);
    render (64);
    EXPECT_EQ (lfoRestarts(), before + 3);

    // Stop with tail-off allowed (the default): voices and reverb ring on.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    render (64);
    clearTraces();
    host.playing = false;
    render (64);
    EXPECT_NE (logA.back(), "stop");
    EXPECT_EQ (reverbTrace.resets, 0);

    // Stop with tail-off off: every voice is cut and the reverb emptied.
    processor->getUserSettings()->setProperty ("AllowTailOffOnTransportStop", false, nullptr);
    host.playing = true;
    render (64);
    host.playing = false;
    logA.clear();
    render (64);
    EXPECT_EQ (logA.front(), "stop");
    EXPECT_EQ (reverbTrace.resets, 1);
}

TEST_F (Callback, PatchLoadClearsTheReverbOnlyWhenNoKeyIsDown)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    render (64);
    processor->patchLoaded();
    render (64);
    EXPECT_EQ (reverbTrace.resets, 0);

    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    render (64);
    processor->patchLoaded();
    render (64);
    render (64);
    EXPECT_EQ (reverbTrace.resets, 1); // once per arming
}

// The callback must neither allocate nor take a lock, other than the layers'
// own note lock. Later work extends what this drives.
struct RealtimeCallback : ::testing::Test, Rig
{
    // Voices enough that none is ever stolen (which takes the layer's steal
    // lock): the on-screen keyboards spread a note's on and off over the block
    // by when they were pressed, to the millisecond, so their notes may still
    // sound when the block's own note starts.
    RealtimeCallback() : Rig (false)
    {
        for (int layer = 0; layer < 2; ++layer)
        {
            auto& synth = processor->getLayerSynthesiser (layer);

            for (int extra = 0; extra < 7; ++extra)
                synth.addVoice (layer == 0 ? new ProbeVoice (layerAValue[0], layerAValue[1], nullptr)
                                           : new ProbeVoice (layerBValue[0], layerBValue[1], nullptr));

            synth.collectSoundsAndVoices();
        }
    }
};

TEST_F (RealtimeCallback, NeitherAllocatesNorLocks)
{
    HostPlayHead host;
    processor->setPlayHead (&host);
    processor->getUserSettings()->setProperty ("AllowTailOffOnTransportStop", false, nullptr);
    juce::AudioBuffer<float> stereo (2, 512), mono (1, 512);
    render (512); // first block: the armed tempo job

    const std::uint8_t sysex[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xf7 };

    for (int block = 0; block < 8; ++block)
    {
        // Each note ends before the next starts: voice stealing is the layers' own
        // concern and not exercised here.
        midi.addEvent (juce::MidiMessage::noteOn (1, 50 + block, 0.8f), 3);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 70);
        midi.addEvent (juce::MidiMessage::noteOff (1, 50 + block), 130);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 200);
        midi.addEvent (sysex, (int) sizeof (sysex), 300);

        for (auto* keyboard : { (corvane::MidiKeyboardState*) &processor->getKeyboardState(),
                                &processor->getPatchManager().getAuditionKeyboardState() })
        {
            keyboard->noteOn (1, 72, 0.5f);
            keyboard->noteOff (1, 72, 0.0f);
        }

        set ("MasterGain", (float) (block % 3) * 0.4f);
        set ("PhaserState", (float) (block % 2));
        host.playing = block % 4 < 2;
        host.bpm = 100.0 + block;

        auto& target = block % 2 == 0 ? stereo : mono;
        const int n = block == 5 ? 0 : 512 - block * 37;
        target.setSize (target.getNumChannels(), n, false, false, true);

        lyrntest::RealtimeCheck check;
        check.excuseLock (&processor->getLayerSynthesiser (0).getLock());
        check.excuseLock (&processor->getLayerSynthesiser (1).getLock());
        processor->processBlock (target, midi);

        EXPECT_EQ (check.allocations(), 0u) << "block " << block;
        EXPECT_EQ (check.locks(), 0u) << "block " << block;
    }

    processor->setPlayHead (nullptr);
}

TEST (Instance, StaysSmallBeforeAnySampleIsLoaded)
{
    const auto residentBytes = lyrntest::residentBytes;

    const auto before = residentBytes();
    auto processor = std::make_unique<Lyrn2AudioProcessor>();
    processor->prepareToPlay (48000.0, 512);
    const auto grown = residentBytes() - before;

    EXPECT_LT (grown, 64.0 * 1024.0 * 1024.0);
    RecordProperty ("InstanceResidentKiB", (int) (grown / 1024.0));
}
