/*
 * Keeps the MIDI learn mapping tree and carries learned controllers from the audio thread into it.
 * The constructor loads the tree from the props file or starts a fresh one, then listens to it.
 * Setting the tree's learn flag runs setLearning, which starts the 1 ms timer. While learning,
 * processMidiBuffer writes each controller number into the lock-free ring, and the timer drains
 * the ring into learnController, which edits the tree. When not learning, controllers go to
 * handleControllerMessage, which does nothing here and is meant for subclasses.
 */
#include "core/MidiCCManager.h"
#include "core/MessageThreadUndo.h"

#include "core/CompressedValueTree.h"

namespace corvane
{
namespace
{
const juce::Identifier mappingType ("MAPPING");
} // namespace

MidiCCManager::MidiCCManager (juce::AudioProcessorValueTreeState& parameterTree,
                              const juce::String& propsFilePath,
                              const juce::String& defaultTarget)
    : parameters (parameterTree)
{
    // Any failure falls through to the default learn target: an empty or relative path, a missing
    // file, an invalid tree or no MIDICC child.
    bool loaded = false;

    if (propsFilePath.isNotEmpty() && juce::File::isAbsolutePath (propsFilePath))
    {
        const juce::File propsFile (propsFilePath);

        if (propsFile.existsAsFile())
        {
            const auto props = loadCompressedValueTree (propsFile);
            const auto stored = props.isValid() ? props.getChildWithName ("MIDICC") : juce::ValueTree();

            if (stored.isValid())
            {
                // The copy detaches the tree from the loaded props tree, so edits here do not
                // reach it.
                tree = stored.createCopy();
                loaded = true;
            }
        }
    }

    if (! loaded)
        resetLearnState (defaultTarget);

    // A file saved while learning must not start learning.
    tree.setProperty (learnID, false, nullptr);
    // Listening starts only after the learn flag is forced off, so construction itself never calls
    // setLearning.
    tree.addListener (this);
}

MidiCCManager::~MidiCCManager()
{
    tree.removeListener (this);
    stopTimer();
}

//==============================================================================
void MidiCCManager::processMidiBuffer (juce::MidiBuffer& midi)
{
    for (const auto event : midi)
    {
        // Only three-byte controller messages (status 0xBn) are considered, and every event is
        // left in the buffer.
        if (event.numBytes < 3 || (event.data[0] & 0xf0) != 0xb0)
            continue;

        const int controller = event.data[1] & 0x7f;

        if (learning.load (std::memory_order_relaxed))
            collectForLearning (controller);
        else
            handleControllerMessage ((event.data[0] & 0x0f) + 1, controller, event.data[2] & 0x7f);
    }
}

void MidiCCManager::handleControllerMessage (int, int, int) {}

void MidiCCManager::collectForLearning (int controller) noexcept
{
    // A full ring drops the controller: the ones already held are learned and
    // the user moves the control again.
    if (learnFifo.getFreeSpace() == 0)
        return;

    // The write scope commits the slot when it is destroyed, after the number is stored, so the
    // timer never reads an unwritten slot.
    const auto scope = learnFifo.write (1);

    if (scope.blockSize1 > 0)
        learnRing[(size_t) scope.startIndex1] = controller;
}

void MidiCCManager::dropCollected()
{
    // Reading every ready slot without looking at it discards them all.
    learnFifo.read (learnFifo.getNumReady());
}

void MidiCCManager::timerCallback()
{
    // Only the count ready at entry is drained. Controllers that arrive during the loop wait for
    // the next tick, so learning keeps arrival order.
    for (int pending = learnFifo.getNumReady(); pending > 0; --pending)
    {
        int controller = 0;

        {
            const auto scope = learnFifo.read (1);
            controller = learnRing[(size_t) scope.startIndex1];
        }

        learnController (controller);
    }
}

//==============================================================================
void MidiCCManager::learnController (int cc)
{
    // Off the message thread this gives null: the edit is then made without undo, and no
    // transaction is opened.
    auto* undo = undoOnThisThread (getUndoManager());

    if (undo != nullptr)
        undo->beginNewTransaction();

    const auto target = tree[paramID].toString();
    // There is one mapping per target. If the target is already mapped to 74 and controller 20 is
    // learned, the same child's cc becomes 20 and no second child is added.
    auto existing = tree.getChildWithProperty (idID, target);

    if (existing.isValid())
    {
        existing.setProperty (ccID, cc, undo);
        return;
    }

    juce::ValueTree mapping (mappingType);
    // The new child's properties are set without undo before it joins the tree, so appending it is
    // the single undoable step.
    mapping.setProperty (idID, target, nullptr);
    mapping.setProperty (ccID, cc, nullptr);
    tree.appendChild (mapping, undo);
}

void MidiCCManager::clearAllMappings()
{
    auto* undo = undoOnThisThread (getUndoManager());

    if (undo != nullptr)
        undo->beginNewTransaction();

    tree.removeAllChildren (undo);
}

int MidiCCManager::getControllerFor (const juce::String& id) const
{
    const auto mapping = tree.getChildWithProperty (idID, id);
    return mapping.isValid() ? (int) mapping[ccID] : -1;
}

void MidiCCManager::resetLearnState (const juce::String& target)
{
    // Resetting the learn state is never recorded for undo.
    tree.setProperty (learnID, false, nullptr);
    tree.setProperty (paramID, target, nullptr);
}

void MidiCCManager::removeMapping (const juce::String& id)
{
    auto* undo = undoOnThisThread (getUndoManager());

    if (undo != nullptr)
        undo->beginNewTransaction();

    const auto mapping = tree.getChildWithProperty (idID, id);

    if (mapping.isValid())
        tree.removeChild (mapping, undo);
}

void MidiCCManager::setLearnTarget (const juce::String& id)
{
    // Changing the learn target is not recorded for undo either.
    tree.setProperty (paramID, id, nullptr);
}

bool MidiCCManager::isLearnTarget (const juce::String& id) const
{
    return tree[paramID].toString() == id;
}

//==============================================================================
void MidiCCManager::learnViewClosed()
{
    jassert (learnViews > 0);

    // The flag is written only when it is set, so closing the last view while not learning sends
    // listeners no change.
    if (--learnViews <= 0 && (bool) tree[learnID])
        tree.setProperty (learnID, false, nullptr);
}

void MidiCCManager::setLearning (bool on)
{
    if (on)
    {
        // Whatever an earlier session left behind is not part of this one.
        dropCollected();
        // The flag is raised before the timer starts; from here the audio thread collects
        // controllers instead of handling them.
        learning = true;
        startTimer (1);
        return;
    }

    // Learning stops first, then the timer, then the ring is emptied, so controllers collected in
    // between are discarded, not learned.
    learning = false;
    stopTimer();
    dropCollected();
}

void MidiCCManager::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    // Every change of the learn flag starts or stops learning through here; other properties are
    // ignored.
    if (property == learnID)
        setLearning ((bool) changed[property]);
}
} // namespace corvane
