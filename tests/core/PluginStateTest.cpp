/*
 * Tests how a processor saves and restores its state: host chunks from getStateInformation are fed
 * to setStateInformation on fresh or reused instances. Further tests cover random or damaged
 * chunks, missing and extra per-instance settings, restores and reads from a host thread, the
 * shared props file of user settings and browser state, and MIDI program changes that load a
 * slot's patch. Every instance comes from the PatchFixture's makeProcessor. Several tests pump the
 * message loop with pumpUntil or pumpMessages, because restores and program-change loads complete
 * there.
 */
#include "core/UnreadableFileCopy.h"
#include "library/PatchFixture.h"
#include "support/RealtimeCheck.h"

#include <thread>

namespace
{
using lyrntest::PatchFixture;

// The host's chunk for the whole instance.
juce::MemoryBlock stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (juce::AudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock chunkOf (const juce::ValueTree& state)
{
    juce::MemoryBlock block;
    // Wraps the XML in the binary form that copyXmlToBinary writes, so hand-built trees can be
    // restored like real chunks.
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);
    return block;
}

// Normalised values in host index order, so two instances can be compared value by value.
std::vector<float> valuesOf (juce::AudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

struct ThreadRecorder : KvJuce_UniversalPatchManager::Listener
{
    // Records, for each patch load announced, whether it ran on the message thread.
    void patchAboutToLoad() override { onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread()); }
    std::vector<bool> onMessageThread;
};

using PluginState = PatchFixture;
} // namespace

TEST_F (PluginState, RoundTripsIntoAFreshInstance)
{
    auto first = makeProcessor();
    first->getPatchManager().selectPatchByName ("Dusk Organ Drift");

    // A fixed seed of 7, so the random values are the same on every run.
    juce::Random random (7);
    for (auto* parameter : first->getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    auto& settings = first->getPerInstanceSettings();
    settings.setProperty ("SOLO_MODE", 1, nullptr);
    settings.setProperty ("PhaserLock", true, nullptr);
    settings.setProperty ("ReverbLock", true, nullptr);
    settings.setProperty ("EDIT_MODE", 2, nullptr);

    const auto chunk = stateOf (*first);
    // The second instance reports the VST wrapper type, so the chunk is read by an instance of a
    // different wrapper type.
    auto second = makeProcessor (juce::AudioProcessor::wrapperType_VST);
    // The fresh instance's own locks must not keep the chunk's values out.
    second->getPerInstanceSettings().setProperty ("ChorusLock", true, nullptr);
    restore (*second, chunk);

    EXPECT_EQ (valuesOf (*second), valuesOf (*first));
    EXPECT_TRUE (second->getPerInstanceSettings().isEquivalentTo (settings));
    // With SOLO_MODE at 1, the restored instance reports layer 0 as not audible, so the setting
    // took effect and was not merely stored.
    EXPECT_FALSE (second->isLayerAudible (0));
    EXPECT_EQ (second->getPatchManager().getCurrentPatchName(), "Dusk Organ Drift");
    EXPECT_TRUE (second->getPatchManager().getParameterData().isEquivalentTo (first->getPatchManager().getParameterData()));
    // Saving again gives the same bytes, so a restore followed by a save changes nothing.
    EXPECT_EQ (stateOf (*second), chunk);

    // The locks hold again after the restore; the chorus lock went with the chunk.
    auto* phaserMix = second->getValueTreeState().getParameter ("PhaserMix");
    // PhaserLock was saved as true. An attempt to set the far end (0 if the value is above 0.5,
    // otherwise 1) is refused, and the value stays.
    const auto locked = phaserMix->getValue();
    phaserMix->setValueNotifyingHost (locked > 0.5f ? 0.0f : 1.0f);
    EXPECT_EQ (phaserMix->getValue(), locked);
    auto* chorusMix = second->getValueTreeState().getParameter ("ChorusMix");
    // ChorusLock existed only on the fresh instance, and the chunk's settings replaced it, so this
    // change goes through.
    chorusMix->setValueNotifyingHost (0.25f);
    EXPECT_EQ (chorusMix->getValue(), 0.25f);
}

TEST_F (PluginState, FuzzedChunksRestoreNothingAndCrashNothing)
{
    auto p = makeProcessor();
    p->getValueTreeState().getParameter ("MasterGain")->setValueNotifyingHost (0.2f);
    const auto good = stateOf (*p);

    auto other = makeProcessor();
    other->getValueTreeState().getParameter ("MasterGain")->setValueNotifyingHost (0.9f);
    const auto before = stateOf (*other);

    juce::Random random (2024);

    for (int i = 0; i < 200; ++i)
    {
        // Noise of random length, from 0 to 4999 bytes.
        juce::MemoryBlock noise ((size_t) random.nextInt (5000));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        restore (*other, noise);

        // Truncated: the header's size no longer fits, or the XML is cut.
        juce::MemoryBlock cut (good.getData(), (size_t) random.nextInt ((int) good.getSize() - 1));
        // The cut length ranges from 0 to size − 2, so every cut drops at least the last byte of a
        // valid chunk.
        restore (*other, cut);
    }

    // Neither noise nor cut chunks may change anything: the state reads back byte for byte as
    // before.
    EXPECT_EQ (stateOf (*other), before);

    for (int i = 0; i < 200; ++i) // flipped bytes may restore something, but never crash
    {
        auto flipped = good;
        for (int k = 0; k < 4; ++k)
            static_cast<char*> (flipped.getData())[random.nextInt ((int) flipped.getSize())] = (char) random.nextInt (256);
        restore (*other, flipped);
    }

    for (auto* parameter : other->getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}

TEST_F (PluginState, MissingSettingsTakeDefaultsAndExtraOnesStay)
{
    auto p = makeProcessor();
    // Set to 0 first, so the restore has to replace it with the default -1; the chunk carries no
    // SOLO_MODE.
    p->getPerInstanceSettings().setProperty ("SOLO_MODE", 0, nullptr);

    juce::ValueTree state ("STATE");
    state.appendChild (p->getPatchManager().getParameterData(), nullptr);
    // The chunk's settings give EDIT_MODE, leave out SOLO_MODE and BrakeMode, and add a key the
    // defaults lack.
    state.appendChild (juce::ValueTree ("PerInstanceSettings", { { "EDIT_MODE", 1 }, { "Extra", "kept" } }), nullptr);
    restore (*p, chunkOf (state));

    const auto& settings = p->getPerInstanceSettings();
    EXPECT_EQ ((int) settings["SOLO_MODE"], -1);
    EXPECT_TRUE (p->isLayerAudible (0) && p->isLayerAudible (1));
    EXPECT_EQ ((int) settings["EDIT_MODE"], 1);
    EXPECT_EQ (settings["Extra"].toString(), "kept");
    // BrakeMode is missing from the chunk but present afterwards, so missing settings are filled
    // in from the defaults.
    EXPECT_TRUE (settings.hasProperty ("BrakeMode"));
}

TEST_F (PluginState, HostThreadRestoreRunsOnTheMessageThreadAndOutlivesNoInstance)
{
    auto source = makeProcessor();
    source->getValueTreeState().getParameter ("MasterGain")->setValueNotifyingHost (0.125f);
    const auto chunk = stateOf (*source);

    auto p = makeProcessor();
    ThreadRecorder recorder;
    p->getPatchManager().addListener (&recorder);

    std::atomic<bool> returned { false };
    // The restore is called off the message thread, while the main thread keeps pumping messages
    // until the call has returned.
    std::thread host ([&] { restore (*p, chunk); returned = true; });
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return returned.load(); }));
    host.join();

    // Exactly one load was announced, and it ran on the message thread.
    EXPECT_EQ (recorder.onMessageThread, std::vector<bool> { true });
    EXPECT_EQ (p->getValueTreeState().getParameter ("MasterGain")->getValue(), 0.125f);
    p->getPatchManager().removeListener (&recorder);

    // A restore posted while the message thread is busy: the host meanwhile
    // reads back its chunk; the instance goes before the restore runs.
    std::thread late ([&] { restore (*p, chunk); });
    // Joined without pumping, so the message thread handles nothing while this restore runs.
    late.join();
    // Before the posted restore has run, a state read already returns the chunk just handed in.
    EXPECT_EQ (stateOf (*p), chunk);
    // The instance is destroyed first and the queue is pumped afterwards, so the pending restore
    // runs with no instance left.
    p.reset();
    lyrntest::pumpMessages();
}

// A host asking for state from its own thread leaves the message thread's undo
// history alone, and gets what the flushed parameter tree holds.
TEST_F (PluginState, HostThreadStateReadsParametersWithoutTouchingTheUndoHistory)
{
    auto p = makeProcessor();
    auto& tree = p->getValueTreeState();
    lyrntest::pumpMessages();
    // Pumping first handles pending startup messages; clearing the history then lets canUndo
    // reflect only what the host-thread read does.
    p->getUndoManager().clearUndoHistory();

    for (auto* id : { "MasterGain", "LayerAFilterCutoff", "ReverbDecay", "EnsembleType" })
        tree.getParameter (id)->setValueNotifyingHost (0.3f);

    juce::MemoryBlock fromHost;
    std::thread host ([&] { p->getStateInformation (fromHost); });
    host.join();
    // The read from the host thread added no undo transaction.
    EXPECT_FALSE (p->getUndoManager().canUndo());

    // Expected data: a "parameter_data" tree holding copies of each PARAM child of the value tree
    // state, in order.
    juce::ValueTree flushed ("parameter_data");
    for (const auto& child : tree.copyState())
        if (child.hasType ("PARAM"))
            flushed.appendChild (child.createCopy(), nullptr);

    // The qualified call runs the base-class getParameterData, not an override, and the two trees
    // are compared as XML.
    const auto data = p->getPatchManager().KvJuce_UniversalPatchManager::getParameterData();
    EXPECT_EQ (data.toXmlString(), flushed.toXmlString());
    EXPECT_EQ (fromHost, stateOf (*p));
}

TEST_F (PluginState, PropsFileKeepsKnownSettingsAndBrowserState)
{
    // A user tree with one known and one unknown key, written compressed to the props file that
    // instances read.
    juce::ValueTree user ("user", { { "KeyboardMIDIRange", 1 }, { "NoSuchKey", 5 } });
    juce::ValueTree props ("props");
    props.appendChild (user, nullptr);
    ASSERT_TRUE (corvane::saveCompressedValueTree (props, corvane::getPropsFile()));

    {
        auto p = makeProcessor();
        auto settings = p->getUserSettings();
        EXPECT_EQ ((int) (*settings)["KeyboardMIDIRange"], 1);
        // Unknown keys are dropped on load, and the number of keys equals the number in the
        // defaults.
        EXPECT_FALSE (settings->hasProperty ("NoSuchKey"));
        EXPECT_EQ (settings->getNumProperties(), Lyrn2AudioProcessor::setDefaultUserSettings()->getNumProperties());

        // These browser edits are found in the file after this block ends and the instance is
        // destroyed.
        auto browser = p->getPatchManager().getUPBProps();
        browser->getChildWithName ("ProgChangeSlots").getChildWithName ("Slot6").setProperty ("assigned_patch", "Init", nullptr);
        p->getPatchManager().getDirectoryList().add (root.folder.getChildFile ("More"));
    }

    const auto saved = corvane::loadCompressedValueTree (corvane::getPropsFile());
    EXPECT_FALSE (saved.getChildWithName ("user").hasProperty ("NoSuchKey"));
    // The third child of the saved props has to be MIDICC, so the order of children in the file is
    // fixed.
    EXPECT_EQ (saved.getChild (2).getType().toString(), "MIDICC");
    const auto list = saved.getChildWithName ("UPB_Props").getChildWithName ("GlobalDirectoryList");
    // The added folder is stored as Dir3 of the global directory list.
    EXPECT_EQ (list["Dir3"].toString(), root.folder.getChildFile ("More").getFullPathName());

    auto next = makeProcessor();
    EXPECT_EQ (next->getPatchManager().getUPBProps()->getChildWithName ("ProgChangeSlots").getChildWithName ("Slot6")["assigned_patch"].toString(), "Init");
    // A new instance reads the slot and all four directories back from the file.
    EXPECT_EQ (next->getPatchManager().getDirectoryList().size(), 4);
}

TEST_F (PluginState, UnreadablePropsFileIsKeptAndReported)
{
    corvane::getPropsFile().create();
    // Text that is not a compressed tree.
    corvane::getPropsFile().replaceWithText ("garbage");

    auto p = makeProcessor();
    // An unreadable file gives default user settings, a copy named props.corvane.unreadable beside
    // it with the same contents, and an error message that names that copy.
    EXPECT_TRUE (p->getUserSettings()->isEquivalentTo (*Lyrn2AudioProcessor::setDefaultUserSettings()));
    const auto copy = corvane::getPropsFile().getSiblingFile ("props.corvane.unreadable");
    EXPECT_EQ (copy.loadFileAsString(), "garbage");
    EXPECT_TRUE (p->getPatchManager().getErrorChannel().getLastMessage().contains (copy.getFullPathName()));
}

TEST_F (PluginState, InstancesSavingAtOnceLeaveAReadableFile)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    // Thirty state saves per instance, on two threads at once; afterwards the props file must
    // still load and still hold a user child.
    auto save = [] (Lyrn2AudioProcessor& p) { for (int i = 0; i < 30; ++i) stateOf (p); };
    std::thread ta ([&] { save (*a); });
    std::thread tb ([&] { save (*b); });
    ta.join();
    tb.join();

    EXPECT_TRUE (corvane::loadCompressedValueTree (corvane::getPropsFile()).getChildWithName ("user").isValid());
}

TEST_F (PluginState, ProgramChangeLoadsTheSlotsPatchOffTheAudioThread)
{
    auto p = makeProcessor();
    auto& manager = p->getPatchManager();
    auto slots = manager.getUPBProps()->getChildWithName ("ProgChangeSlots");
    // Program 5 addresses the sixth child of ProgChangeSlots, which is "Slot6" in the default
    // order.
    slots.getChildWithName ("Slot6").setProperty ("assigned_patch", "Vellum Air Choir", nullptr);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (3, 5), 0);
    {
        // RealtimeCheck counts the allocations and locks made inside its scope; processMidi runs
        // here as the audio thread would and must make neither.
        lyrntest::RealtimeCheck check;
        manager.getProgramChangeReceiver().processMidi (midi);
        EXPECT_EQ (check.allocations(), 0u);
        EXPECT_EQ (check.locks(), 0u);
    }
    // Nothing loads inside processMidi itself; the patch changes only once the message loop runs.
    EXPECT_EQ (manager.getCurrentPatchName(), "Z Evizev Ivevid"); // nothing on the audio thread
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return manager.getCurrentPatchName() == "Vellum Air Choir"; }));

    // Program 1 finds "Slot2" empty, program 5 names the current patch: neither
    // loads, so the edit stays.
    p->getValueTreeState().getParameter ("MasterGain")->setValueNotifyingHost (0.05f);
    for (int program : { 1, 5 })
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::programChange (10, program), 0);
        manager.getProgramChangeReceiver().processMidi (midi);
        // Each pass waits until getPendingProgram drops below 0, meaning the request has been
        // handled; the result of pumpUntil is not checked.
        lyrntest::pumpUntil ([&] { return manager.getProgramChangeReceiver().getPendingProgram() < 0; });
    }
    EXPECT_EQ (manager.getCurrentPatchName(), "Vellum Air Choir");
    EXPECT_EQ (p->getValueTreeState().getParameter ("MasterGain")->getValue(), 0.05f);
}

TEST_F (PluginState, ProgramChangeAddressesSlotsByTheirPlace)
{
    auto p = makeProcessor();
    auto& manager = p->getPatchManager();
    auto slots = manager.getUPBProps()->getChildWithName ("ProgChangeSlots");
    slots.getChildWithName ("Slot6").setProperty ("assigned_patch", "Vellum Air Choir", nullptr);
    slots.getChildWithName ("Slot2").setProperty ("assigned_patch", "Choir Over Bass", nullptr);

    // Sends one program change on channel 1, waits until it is handled, pumps any remaining
    // messages and returns the patch name current at that point.
    const auto program = [&] (int number)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (1, number), 0);
        manager.getProgramChangeReceiver().processMidi (midi);
        lyrntest::pumpUntil ([&] { return manager.getProgramChangeReceiver().getPendingProgram() < 0; });
        lyrntest::pumpMessages();
        return manager.getCurrentPatchName();
    };

    // "Slot6" moved to the front: program 0 is its patch.
    slots.moveChild (slots.indexOf (slots.getChildWithName ("Slot6")), 0, nullptr);
    // Program 0 takes the first child, whatever its name is.
    EXPECT_EQ (program (0), "Vellum Air Choir");

    // A list without "Slot1": program 1 is the child at index 1, "Slot2".
    slots.removeChild (slots.getChildWithName ("Slot1"), nullptr);
    // Confirms the shift: with Slot1 gone, Slot2 now sits at index 1.
    EXPECT_EQ (slots.getChild (1).getType().toString(), "Slot2");
    EXPECT_EQ (program (1), "Choir Over Bass");

    // Past the last child: nothing.
    EXPECT_EQ (program (127), "Choir Over Bass");
}
