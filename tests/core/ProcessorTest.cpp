/*
 * Tests Lyrn2AudioProcessor as a host sees it: its fixed answers to host queries, its bus layouts,
 * editor creation when no factory is registered, whether instances built under different wrapper
 * types match, state restore refusing bad chunks, solo-mode audibility, and per-effect locks that
 * stop both parameter writes and host notifications. makeProcessor and stateOf are small helpers,
 * and HostRecorder listens on a processor to count what a host would be told. Each test builds its
 * own processor, so tests share no state.
 */
#include "core/EditorFactory.h"
#include "core/Lyrn2AudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Builds a processor that reports the given wrapper type, as a plugin wrapper would, by setting
// JUCE's static "type of next plugin" before construction.
std::unique_ptr<Lyrn2AudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    // Must come before construction, because the AudioProcessor constructor reads this static to
    // fill wrapperType.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto p = std::make_unique<Lyrn2AudioProcessor>();
    // Resets the static so that processors built later in the run are not tagged with this test's
    // wrapper type.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

// Returns the processor's current host state chunk, which lets tests compare states byte for byte.
juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** What the host hears of the parameters: values and gestures. */
struct HostRecorder : juce::AudioProcessorListener
{
    // Counts every parameter value change reported to listeners, whatever its index or value.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++values; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Counts only gesture starts, so a write that opens no gesture leaves this at zero.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

    // Both counters are public so a test can zero them before each write it checks.
    int values = 0, gestures = 0;
};
} // namespace

TEST (Processor, FixedHostAnswers)
{
    Lyrn2AudioProcessor p;
    EXPECT_EQ (p.getName(), "Lyrn IV");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

// The warmth band (180 to 450 Hz) and the waveshaper (drive 0) are members the
// processor configures and never prepares or runs.
TEST (Processor, ToneBlocksAreBuiltButNeverPrepared)
{
    Lyrn2AudioProcessor p;
    // The processor is prepared at 48000 Hz, but the warmth band below still reports 44100 Hz,
    // which shows this call never reached it.
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getWarmth().getHighPass().getFrequency(), 180.0f);
    EXPECT_EQ (p.getWarmth().getLowPass().getFrequency(), 450.0f);
    EXPECT_EQ (p.getWarmth().getSampleRate(), 44100.0f);
    EXPECT_EQ (p.getWaveshaper().getDrive(), 0.0f);
}

// The editor is the GUI library's, which this executable does not link: no
// factory is registered, and the host gets JUCE's generic editor.
TEST (Processor, WithoutTheGuiTheEditorIsJucesGenericOne)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Lyrn2AudioProcessor p;
    // Fails at once if some factory is registered, since the check that follows would then test
    // the wrong path.
    ASSERT_EQ (EditorFactory::get(), nullptr);
    const std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);
}

TEST (Processor, AaxTypedInstanceMatchesVst3TypedOne)
{
    // Two independent instances, built one after the other, so that only the wrapper type differs
    // between them.
    auto vst3 = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto aax = makeProcessor (juce::AudioProcessor::wrapperType_AAX);

    ASSERT_EQ (vst3->wrapperType, juce::AudioProcessor::wrapperType_VST3);
    ASSERT_EQ (aax->wrapperType, juce::AudioProcessor::wrapperType_AAX);
    ASSERT_EQ (vst3->getParameters().size(), aax->getParameters().size());

    for (int i = 0; i < vst3->getParameters().size(); ++i)
    {
        auto* a = vst3->getParameters()[i];
        auto* b = aax->getParameters()[i];
        // Compared in order by index, so the two parameter lists must also have the same order.
        EXPECT_EQ (a->getName (100), b->getName (100));
        EXPECT_EQ (a->getValue(), b->getValue());
        EXPECT_EQ (a->getCurrentValueAsText(), b->getCurrentValueAsText());
    }

    // The per-instance settings tree must match too, not only the parameters.
    EXPECT_TRUE (vst3->getPerInstanceSettings().isEquivalentTo (aax->getPerInstanceSettings()));
}

TEST (Processor, BadStateChunksRestoreNothing)
{
    Lyrn2AudioProcessor p;
    auto& tree = p.getValueTreeState();
    // Moves MasterGain off its default, so that a restore which wrongly succeeded would show up as
    // a changed state.
    tree.getParameter ("MasterGain")->setValueNotifyingHost (0.3f);
    const auto before = stateOf (p);

    // A fixed seed makes the 1000 noise bytes the same on every run.
    juce::Random random (99);
    juce::MemoryBlock noise (1000);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    juce::MemoryBlock otherRoot;
    // A well-formed XML chunk whose root is not the state root.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("NOT_STATE"), otherRoot);

    // The first half of a valid state, which cuts the XML off partway through.
    juce::MemoryBlock truncated (before.getData(), before.getSize() / 2);

    for (const auto* chunk : { &noise, &otherRoot, &truncated })
        p.setStateInformation (chunk->getData(), (int) chunk->getSize());

    // A null pointer with zero size is the last bad input and must also be ignored.
    p.setStateInformation (nullptr, 0);
    // A state byte-equal to the one taken before any bad chunk shows that none of the four inputs
    // changed anything.
    EXPECT_EQ (stateOf (p), before);
}

TEST (Processor, SoloModeSilencesTheOtherLayer)
{
    Lyrn2AudioProcessor p;
    struct Case { int solo; bool a, b; };

    // Solo -1 leaves both layers audible, 0 keeps layer 0 only, and 1 keeps layer 1 only; the
    // out-of-range value 2 behaves like -1.
    for (auto c : { Case { -1, true, true }, Case { 0, true, false }, Case { 1, false, true }, Case { 2, true, true } })
    {
        p.getPerInstanceSettings().setProperty ("SOLO_MODE", c.solo, nullptr);
        EXPECT_EQ (p.isLayerAudible (0), c.a) << c.solo;
        EXPECT_EQ (p.isLayerAudible (1), c.b) << c.solo;
    }
}

TEST (Processor, EffectLockBlocksEveryParameterOfItsEffect)
{
    Lyrn2AudioProcessor p;
    auto& tree = p.getValueTreeState();
    // Only the phaser is locked here; the chorus check below shows that a lock reaches no other
    // effect.
    p.getPerInstanceSettings().setProperty ("PhaserLock", true, nullptr);

    for (auto* id : { "PhaserRate", "PhaserDepth", "PhaserState" })
    {
        auto* param = tree.getParameter (id);
        const auto before = param->getValue();
        // Sends the opposite extreme, so the request always differs from the current value: a
        // value of 0.3 is sent 1.0, and 0.8 is sent 0.0.
        param->setValueNotifyingHost (before > 0.5f ? 0.0f : 1.0f);
        EXPECT_EQ (param->getValue(), before) << id;
    }

    auto* chorus = tree.getParameter ("ChorusMix");
    // ChorusMix has no lock set, so it must take the value.
    chorus->setValueNotifyingHost (0.5f);
    EXPECT_EQ (chorus->getValue(), 0.5f);

    // Once the lock is cleared, writes to the phaser are accepted again.
    p.getPerInstanceSettings().setProperty ("PhaserLock", false, nullptr);
    tree.getParameter ("PhaserState")->setValueNotifyingHost (0.0f);
    EXPECT_EQ (tree.getParameter ("PhaserState")->getValue(), 0.0f);
}

// The instrument's own writers skip a locked effect's parameters: the
// parameter refuses the value, and a host recording automation would record
// the value it was sent.
TEST (Processor, ALockedEffectsWritersSendTheHostNothing)
{
    Lyrn2AudioProcessor p;
    auto& controllers = p.getMidiCCManager();
    // Binds controller 74 to PhaserRate, so moving that controller writes the rate through the
    // controller manager rather than straight to the parameter.
    controllers.setLearnTarget ("PhaserRate");
    controllers.learnController (74);
    // Feeds one channel-1 message for controller 74 at sample offset 0 straight to the manager.
    const auto moveController = [&controllers] (int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, value), 0);
        controllers.processMidiBuffer (midi);
    };

    HostRecorder host;
    // Listening starts before any write, so every notification from the rows below is counted.
    p.addListener (&host);

    // Each row pairs a writer with the lock that must silence it.
    const struct
    {
        const char* what;
        const char* lock;
        std::function<void()> write;
    } rows[] = {
        { "a learned controller", "PhaserLock", [&] { moveController (100); } },
        { "a reverb preset", "ReverbLock", [&] { p.getPerInstanceSettings().setProperty ("ReverbPreset", 3, nullptr); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        juce::Array<float> before;
        // Snapshot of every parameter, which catches a writer that reaches any parameter, not only
        // those of its effect.
        for (auto* parameter : p.getParameters())
            before.add (parameter->getValue());

        p.getPerInstanceSettings().setProperty (row.lock, true, nullptr);
        // Zeroed after the lock is set, so only notifications caused by the write itself are
        // counted.
        host.values = host.gestures = 0;
        row.write();
        EXPECT_EQ (host.values, 0);
        EXPECT_EQ (host.gestures, 0);

        for (int i = 0; i < p.getParameters().size(); ++i)
            EXPECT_EQ (p.getParameters()[i]->getValue(), before[i]) << p.getParameters()[i]->getName (64);

        // Unlocks before the next row, so each row starts from an unlocked instrument.
        p.getPerInstanceSettings().setProperty (row.lock, false, nullptr);
    }

    // Unlocked, the controller reaches parameter and host alike.
    host.values = host.gestures = 0;
    moveController (20);
    // A single value notification: the controller writes to the parameter once.
    EXPECT_EQ (host.values, 1);
    // The controller value 20 maps to 20 / 127, about 0.157, and the tolerance allows for the
    // parameter's own quantisation.
    EXPECT_NEAR (p.getValueTreeState().getParameter ("PhaserRate")->getValue(), 20.0f / 127.0f, 0.01f);
    p.removeListener (&host);
}

TEST (Processor, BusLayouts)
{
    Lyrn2AudioProcessor p;
    // A copy of the current layout; only the output bus below is changed on it.
    auto layout = p.getBusesLayout();

    for (auto [set, ok] : { std::pair { juce::AudioChannelSet::mono(), true },
                            std::pair { juce::AudioChannelSet::stereo(), true },
                            std::pair { juce::AudioChannelSet::create5point1(), false } })
    {
        // Mono and stereo outputs must be accepted and 5.1 refused.
        layout.getChannelSet (false, 0) = set;
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), ok) << set.getDescription();
    }
}
