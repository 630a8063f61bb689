// The props file: any bytes must leave defaults or usable settings, browser
// state and MIDI mappings, read the way an instance reads them at start and
// then put to work the way the settings window and a playing host do.

#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/FuzzWorld.h"

#include "core/CompressedValueTree.h"
#include "core/DataFolders.h"

namespace lyrnfuzz
{
namespace
{
void play (Lyrn2AudioProcessor& p, int program)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (2, 72, 0.5f), 1);

    for (int cc : { 1, 7, 11, 64, 74 })
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, 127), 2);

    for (int cc : { 1, 7, 11, 64, 74 })
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, 0), 3);

    midi.addEvent (juce::MidiMessage::programChange (1, program), 4);
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 40);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    p.processBlock (buffer, midi);
}
} // namespace

void setUp()
{
    world::setUp();
    world::processor().prepareToPlay (44100.0, 64);
}

std::vector<juce::MemoryBlock> seeds()
{
    auto& p = world::processor();

    // A mapping of each kind and an assigned program-change slot.
    auto mappings = p.getMidiCCManager().getMappings();
    mappings.appendChild (juce::ValueTree ("MAPPING", { { "id", "LayerACutoff" }, { "cc", 74 } }), nullptr);
    mappings.appendChild (juce::ValueTree ("MAPPING", { { "id", "NextPatch" }, { "cc", 11 } }), nullptr);
    mappings.appendChild (juce::ValueTree ("MAPPING", { { "id", "LayerALFOAmount" }, { "cc", 1 } }), nullptr);
    p.getPatchManager().getUPBProps()->getChildWithName ("ProgChangeSlots").getChild (2)
        .setProperty ("assigned_patch", "Dusk Organ Drift", nullptr);
    p.getUserSettings()->setProperty ("modWheelSensitivity", 2, nullptr);
    p.saveUserSettings();

    std::vector<juce::MemoryBlock> result;
    world::addTreeSeeds (result, corvane::loadCompressedValueTree (corvane::getPropsFile()));
    return result;
}

void fuzzOne (const std::uint8_t* data, std::size_t size)
{
    auto& p = world::processor();
    const auto file = corvane::getPropsFile();
    const auto bytes = world::treeFileFromInput (data, size);
    file.replaceWithData (bytes.getData(), bytes.getSize());

    // What an instance reads at start.
    const auto user = p.loadUserSettings();
    corvane::loadGlobalDirectoryList();
    const auto browser = p.getPatchManager().loadUPBProps ({});
    Lyrn2_MidiCCManager reader (p.getValueTreeState(), file.getFullPathName(), "MasterGain");
    world::removeUnreadableCopies (file);

    // Put to work in the live instance: settings as the settings window sets
    // them, mappings as the editor edits them, slots as the browser does.
    for (int i = 0; i < user->getNumProperties(); ++i)
        p.getUserSettings()->setProperty (user->getPropertyName (i), user->getProperty (user->getPropertyName (i)), nullptr);

    p.getMidiCCManager().getMappings().copyPropertiesAndChildrenFrom (reader.getMappings(), nullptr);
    p.getPatchManager().getUPBProps()->copyPropertiesAndChildrenFrom (*browser, nullptr);

    for (int program : { 0, 2, 127 })
    {
        play (p, program);
        p.getPatchManager().getProgramChangeReceiver().handlePendingProgramChange();
        world::pump();
    }
}
} // namespace lyrnfuzz
