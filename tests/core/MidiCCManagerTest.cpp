/*
 * Tests the processor's MIDI controller manager. They cover learning a mapping and undoing each
 * step, turning controller values into parameter values, and running named actions on the message
 * thread. They also check that the audio thread does not allocate, and that mappings load from and
 * save to the props file. Most tests drive the manager the same way: set a learn target and learn
 * a controller, then push a one-event MidiBuffer through processMidiBuffer. Queued work is then
 * run by calling timerCallback or handleAsyncUpdate directly, or by pumping messages.
 */
#include "core/AudioThread.h"
#include "core/CompressedValueTree.h"
#include "core/LayerParameterIDs.h"
#include "core/Lyrn2AudioProcessor.h"
#include "tests/support/MessagePump.h"
#include "support/ParameterTreeFixture.h"
#include "support/RealtimeCheck.h"
#include "TestFolders.h"
#include "library/PatchFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
/** A processor in a temporary data root, with its controller manager. */
struct MidiCC : ::testing::Test
{
    // Brings up JUCE's message manager, which the manager's timers and async updates need.
    juce::ScopedJuceInitialiser_GUI juce;
    // Declared before the processor, so the temporary root exists while the processor is built and
    // is destroyed only after it.
    lyrntest::TempDataRoot root;
    std::unique_ptr<Lyrn2AudioProcessor> processor = std::make_unique<Lyrn2AudioProcessor>();

    Lyrn2_MidiCCManager& manager() { return processor->getMidiCCManager(); }

    // The target must be set before the controller is learned; learnController maps whatever
    // target is current.
    void map (const juce::String& id, int cc)
    {
        manager().setLearnTarget (id);
        manager().learnController (cc);
    }

    // One controller event at sample 0 on the given channel, dispatched at once without running a
    // block.
    void send (int cc, int value, int channel = 1)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, value), 0);
        manager().processMidiBuffer (midi);
    }

    float normalised (const juce::String& id) { return processor->getValueTreeState().getParameter (id)->getValue(); }

    /** x as the parameter holds it once set (snapped to its steps). */
    float asStored (const juce::String& id, float x)
    {
        // Maps x to a plain value, snaps it to the parameter's legal steps and maps it back. This
        // lets stepped parameters be compared at the value they can actually hold.
        const auto& range = processor->getValueTreeState().getParameter (id)->getNormalisableRange();
        return range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (x)));
    }
};
} // namespace

TEST_F (MidiCC, LearningMapsTheTargetOnceAndEachStepUndoes)
{
    auto& m = manager();
    auto& tree = m.getMappings();
    map ("LayerATune", 20);

    // Learning is switched on through the mapping tree's "learn" property, and isLearning must
    // follow it.
    tree.setProperty ("learn", true, nullptr);
    ASSERT_TRUE (m.isLearning());
    m.setLearnTarget ("LayerAFilterCutoff");
    EXPECT_TRUE (m.isLearnTarget ("LayerAFilterCutoff"));

    const auto tuneBefore = normalised ("LayerATune");
    send (20, 127);    // mapped, but learning: learned for the target, not dispatched
    send (74, 100);
    // Runs the pending learning step now instead of waiting for the timer.
    m.timerCallback();

    EXPECT_EQ (normalised ("LayerATune"), tuneBefore);
    // The tune mapping plus one for the cutoff. Learning 20 and then 74 updated one mapping and
    // did not add another.
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (1).getType().toString(), "MAPPING");
    EXPECT_EQ (tree.getChild (1)["id"].toString(), "LayerAFilterCutoff");
    EXPECT_EQ ((int) tree.getChild (1)["cc"], 74);

    send (71, 3);
    m.timerCallback();
    // Relearning to 71 replaces the controller again, and the child count stays at 2.
    EXPECT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (m.getControllerFor ("LayerAFilterCutoff"), 71);

    tree.setProperty ("learn", false, nullptr);
    EXPECT_FALSE (m.isLearning());
    // Switching learning off must also stop the learn timer.
    EXPECT_FALSE (m.isTimerRunning());

    send (71, 127, 9);    // any channel
    EXPECT_FLOAT_EQ (normalised ("LayerAFilterCutoff"), 1.0f);
    send (74, 0);         // the old controller no longer drives it
    EXPECT_FLOAT_EQ (normalised ("LayerAFilterCutoff"), 1.0f);

    auto& undo = processor->getUndoManager();
    // Every controller moved while learning was learned, in order: 20, 74, 71.
    undo.undo();
    EXPECT_EQ (m.getControllerFor ("LayerAFilterCutoff"), 74);
    undo.undo();
    EXPECT_EQ (m.getControllerFor ("LayerAFilterCutoff"), 20);
    undo.undo();
    // -1 means the parameter has no controller.
    EXPECT_EQ (m.getControllerFor ("LayerAFilterCutoff"), -1);
    // With its mapping undone, 74 no longer moves the cutoff, which stays at 1.0.
    send (74, 0);
    EXPECT_FLOAT_EQ (normalised ("LayerAFilterCutoff"), 1.0f);

    m.removeMapping ("LayerATune");
    EXPECT_EQ (m.getControllerFor ("LayerATune"), -1);
    undo.undo();
    EXPECT_EQ (m.getControllerFor ("LayerATune"), 20);

    m.clearAllMappings();
    EXPECT_EQ (tree.getNumChildren(), 0);
    undo.undo();
    // Undo restores the tune mapping, the only one left after the earlier undos.
    EXPECT_EQ (tree.getNumChildren(), 1);
    send (20, 64);
    // For the tune parameter the test expects value 64 to give exactly 0.5, not 64/127.
    EXPECT_FLOAT_EQ (normalised ("LayerATune"), 0.5f);
}

TEST_F (MidiCC, ControllerValuesFollowTheMappingRule)
{
    map ("LayerATune", 20);          // -12..12
    map ("PhaserSync", 21);          // bool
    map ("LayerAFilterCutoff", 22);  // 20 Hz..20 kHz
    map ("LayerALFOAmount", 1);      // 0..3.46, scaled by the mod-wheel setting
    map ("LayerBTune", 1);           // same controller, ordinary rule
    map ("LayerBLFOAmount", 30);     // LFO depth on another controller: not scaled

    struct Case { int cc, value; const char* id; float expected; };
    const Case cases[] = {
        { 20, 64,  "LayerATune",         0.5f },
        { 20, 63,  "LayerATune",         63.0f / 127.0f },
        { 20, 127, "LayerATune",         1.0f },
        { 21, 63,  "PhaserSync",         0.0f },
        { 21, 64,  "PhaserSync",         1.0f },
        { 21, 0,   "PhaserSync",         0.0f },
        { 22, 64,  "LayerAFilterCutoff", 64.0f / 127.0f },
        { 1,  127, "LayerALFOAmount",    0.17341f },   // default sensitivity 0
        { 1,  64,  "LayerBTune",         0.5f },
        { 30, 127, "LayerBLFOAmount",    1.0f },
    };

    for (const auto& c : cases)
    {
        send (c.cc, c.value);
        // The tolerance allows for float rounding. The message names the case that fails.
        EXPECT_NEAR (normalised (c.id), asStored (c.id, c.expected), 1.0e-6f) << c.id << " cc " << c.cc << " = " << c.value;
    }

    auto& user = *processor->getUserSettings();
    // Settings 2 and 5 both expect full scale. Setting 0 returns to the first case's result.
    const std::pair<int, float> sensitivities[] = { { 1, 0.5f }, { 2, 1.0f }, { 5, 1.0f }, { 0, 0.17341f } };

    for (const auto& [setting, expected] : sensitivities)
    {
        user.setProperty ("modWheelSensitivity", setting, nullptr);
        send (1, 127);
        EXPECT_NEAR (normalised ("LayerALFOAmount"), asStored ("LayerALFOAmount", expected), 1.0e-6f) << "sensitivity " << setting;
    }

    // A locked effect's parameter does not follow its controller.
    processor->getPerInstanceSettings().setProperty ("PhaserLock", true, nullptr);
    send (21, 127);
    // Stays at 0 even though 127 would be above PhaserSync's threshold.
    EXPECT_EQ (normalised ("PhaserSync"), 0.0f);
}

TEST_F (MidiCC, EveryQueuedActionRunsAtTheNextUpdate)
{
    auto& m = manager();
    std::vector<float> first, second;
    m.addAction ("First", [&] (float v) { first.push_back (v); });
    // A second action under an existing name must never run; FAIL fires if it does.
    m.addAction ("First", [&] (float) { FAIL() << "a name keeps its first action"; });
    m.addAction ("Second", [&] (float v) { second.push_back (v); });

    map ("First", 40);
    map ("Nothing", 40);
    // Three targets share controller 40; "Nothing" has no action behind it.
    map ("Second", 40);

    // Captures stderr so the diagnostic for the action-less target can be checked.
    testing::internal::CaptureStderr();
    send (40, 127);
    send (40, 0);
    EXPECT_TRUE (first.empty()) << "actions run on the message thread";

    // The shared update timer runs them, within about 30 ms.
    const bool ran = lyrntest::pumpUntil ([&] { return second.size() == 2; });
    // Ends the capture before the assertion, which returns early if it fails.
    const auto diagnostics = testing::internal::GetCapturedStderr();
    ASSERT_TRUE (ran);

    // Each action gets 127 as 1.0 and 0 as 0.0, in the order sent.
    EXPECT_EQ (first, (std::vector<float> { 1.0f, 0.0f }));
    EXPECT_EQ (second, (std::vector<float> { 1.0f, 0.0f }));
    EXPECT_NE (diagnostics.find ("\"Nothing\""), std::string::npos) << diagnostics;
}

TEST_F (MidiCC, ProcessorActionsHonourTheirThresholds)
{
    auto& m = manager();
    auto& settings = processor->getPerInstanceSettings();

    // The threshold is strictly above one half: 0.51 sets BrakeMode, 0.5 clears it.
    for (const auto& [value, expected] : { std::pair { 0.51f, true }, { 0.5f, false }, { 1.0f, true }, { 0.0f, false } })
    {
        ASSERT_TRUE (m.performAction ("BrakeMode", value));
        EXPECT_EQ ((bool) settings["BrakeMode"], expected) << value;
    }

    // Mapped: 64/127 lies above one half.
    map ("BrakeMode", 50);
    // 63/127 is about 0.496, below the threshold. The next send of 64 is about 0.504, above it.
    send (50, 63);
    // Runs the queued action now.
    m.handleAsyncUpdate();
    EXPECT_FALSE ((bool) settings["BrakeMode"]);
    send (50, 64);
    m.handleAsyncUpdate();
    EXPECT_TRUE ((bool) settings["BrakeMode"]);

    // An unknown name reports false.
    EXPECT_FALSE (m.performAction ("NoSuchAction", 1.0f));
}

TEST_F (MidiCC, MappedControllersNeitherAllocateNorReadTheTreeOnTheAudioThread)
{
    processor->prepareToPlay (48000.0, 256);
    map ("LayerATune", 20);
    map ("PhaserSync", 21);
    map ("LayerALFOAmount", 1);
    map ("LayerBTune", 1);
    map ("BrakeMode", 22);
    map ("Nothing", 23);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    const auto fill = [&midi] (int round)
    {
        // 32 events for each of 5 controllers gives 160 events. Channels cycle 1..16, and sample
        // positions step by 8 up to 248, inside the 256-sample block.
        for (int i = 0; i < 32; ++i)
            for (int cc : { 20, 21, 1, 22, 23 })
                midi.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, cc, (i * 4 + round) % 128), i * 8);
    };

    fill (0);
    processor->processBlock (buffer, midi);   // the first block runs the armed tempo job

    for (int round = 1; round < 4; ++round)
    {
        fill (round);
        // Counts allocations made while it is in scope.
        lyrntest::RealtimeCheck check;
        processor->processBlock (buffer, midi);
        EXPECT_EQ (check.allocations(), 0u) << "round " << round;
    }

    // The last cc 20 event is i = 31 in round 3: (124 + 3) % 128 = 127, so the expected value is
    // 127/127 = 1.0.
    EXPECT_NEAR (normalised ("LayerATune"), asStored ("LayerATune", (float) ((31 * 4 + 3) % 128) / 127.0f), 1.0e-6f);

    // Edits on the message thread while the audio thread dispatches: every
    // layer parameter is mapped, so each controller walks a long list.
    for (int layer = 0; layer < 2; ++layer)
        for (int i = 0; i < LayerParam::numLayerParameters; ++i)
            map (layerParameterIDs (layer, i), i % 16);

    std::atomic<bool> stop { false };
    std::atomic<int> passes { 0 };
    std::thread audio ([&]
    {
        // Marks this thread as the audio thread for the code under test.
        const corvane::AudioThread::ScopedMark onAudioThread;
        juce::MidiBuffer block;

        for (int cc = 0; cc < 16; ++cc)
            block.addEvent (juce::MidiMessage::controllerEvent (1, cc, cc * 8), 0);

        while (! stop.load())
        {
            manager().processMidiBuffer (block);
            ++passes;
        }
    });

    // Waits until the audio thread has dispatched at least once, so the edits below really overlap
    // it.
    while (passes.load() == 0)
        std::this_thread::yield();

    for (int i = 0; i < 2000; ++i)
    {
        // 2000 rounds of remapping on the message thread; every third round maps BrakeMode.
        map (i % 3 == 0 ? "BrakeMode" : layerParameterIDs (i % 2, i % LayerParam::numLayerParameters), i % 16);
        manager().removeMapping ("LayerATune");
        // Undo puts LayerATune's mapping back, so the list keeps changing size both ways.
        processor->getUndoManager().undo();
    }

    stop = true;
    audio.join();
    // Runs whatever actions the audio thread queued, such as BrakeMode, after it has stopped.
    manager().handleAsyncUpdate();
    EXPECT_GT (passes.load(), 1);
}

//==============================================================================
TEST (MidiCCProps, PropsFilesWithoutMappingsStartEmpty)
{
    const lyrntest::TempDataRoot root;
    lyrntest::ParameterTreeProcessor fixture;
    const auto file = root.folder.getChildFile ("props.corvane");
    const auto path = file.getFullPathName();

    // A props file that parses but holds only a "user" child and no mappings.
    const auto noMidiCC = [&]
    {
        juce::ValueTree props ("props");
        props.appendChild (juce::ValueTree ("user"), nullptr);
        corvane::saveCompressedValueTree (props, file);
    };
    const auto garbage = [&] { file.replaceWithText ("not a tree"); };
    const auto folder = [&] { file.createDirectory(); };
    const auto missing = [] {};

    for (const auto& prepare : std::vector<std::function<void()>> { noMidiCC, garbage, folder, missing })
    {
        // Deletes recursively, so the folder left by the previous case is removed too.
        file.deleteRecursively();
        prepare();

        // Built straight from a parameter tree, the props path and "Gain" as the learn target.
        Lyrn2_MidiCCManager fresh (fixture.tree, path, "Gain");
        EXPECT_TRUE (fresh.isLearnTarget ("Gain"));
        EXPECT_FALSE ((bool) fresh.getMappings()["learn"]);
        // Every case, whether empty, unreadable, a folder or missing, must start with learning off
        // and no mappings.
        EXPECT_EQ (fresh.getMappings().getNumChildren(), 0);
    }
}

//==============================================================================
namespace
{
class MidiCCWithPatches : public lyrntest::PatchFixture {};
} // namespace

TEST_F (MidiCCWithPatches, PatchActionsStepOnlyAtTheTopValue)
{
    auto processor = makeProcessor();
    auto& patches = processor->getPatchManager();
    auto& m = processor->getMidiCCManager();
    const auto& library = patches.getLibraryTree();
    ASSERT_GE (library.getNumChildren(), 3);
    const auto first = library.getChild (0)["name"].toString();
    const auto second = library.getChild (1)["name"].toString();
    // Starting on the second patch makes a step in either direction visible.
    patches.selectPatchByName (second);

    struct Case { const char* action; float value; juce::String expected; };
    // Only the top value steps. 0.5 and 126/127 leave the patch alone, PrevPatch at 1.0 goes to
    // the first, and NextPatch at 1.0 comes back.
    const Case cases[] = {
        { "NextPatch", 0.5f, second }, { "NextPatch", 126.0f / 127.0f, second },
        { "PrevPatch", 0.5f, second }, { "PrevPatch", 1.0f, first },
        { "NextPatch", 1.0f, second },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (m.performAction (c.action, c.value));
        EXPECT_EQ (patches.getCurrentPatchName(), c.expected) << c.action << " " << c.value;
    }

    // The same through a mapped controller.
    m.setLearnTarget ("PrevPatch");
    m.learnController (80);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 80, 127), 0);
    m.processMidiBuffer (midi);
    // The patch change runs later on the message thread, so messages are pumped until it shows.
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return patches.getCurrentPatchName() == first; }));
}

TEST_F (MidiCCWithPatches, MappingsLearnedInOneInstanceReachTheNext)
{
    {
        auto processor = makeProcessor();
        auto& m = processor->getMidiCCManager();
        m.setLearnTarget ("LayerBFilterCutoff");
        m.learnController (74);
        // Learning is left on when the instance goes away.
        m.getMappings().setProperty ("learn", true, nullptr);
    }   // the props file is written as the instance goes

    auto next = makeProcessor();
    auto& m = next->getMidiCCManager();
    EXPECT_EQ (m.getControllerFor ("LayerBFilterCutoff"), 74);
    EXPECT_TRUE (m.isLearnTarget ("LayerBFilterCutoff"));
    // The mapping and the learn target carry over to the next instance, but the learning state
    // does not.
    EXPECT_FALSE (m.isLearning());

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), 0);
    m.processMidiBuffer (midi);
    // Controller value 0 drives the cutoff to its bottom.
    EXPECT_EQ (next->getValueTreeState().getParameter ("LayerBFilterCutoff")->getValue(), 0.0f);
}
