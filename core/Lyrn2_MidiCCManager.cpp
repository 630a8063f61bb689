/*
 * Routes MIDI controller messages to host parameters or to named actions, using mappings stored as
 * children of tree with id and cc properties. rebuildSnapshot turns those children into a fresh
 * Snapshot whenever they change and publishes it through the atomic live pointer.
 * handleControllerMessage reads it inside a ReadScope, and old snapshots wait in retired until no
 * reader is counted. Parameter mappings are set directly, while action mappings and unresolved
 * names pass through a fixed ring and run later in handleAsyncUpdate. addAction registers actions
 * and rebuilds, so mappings that named them resolve.
 */
#include "core/Lyrn2_MidiCCManager.h"

#include "core/ProcessorParameterBool.h"

#include <iostream>

namespace
{
const juce::Identifier idID ("id");
const juce::Identifier ccID ("cc");
const juce::Identifier modWheelSensitivityID ("modWheelSensitivity");

/** Keeps the audio thread's snapshot alive while it reads it. */
class ReadScope
{
public:
    // Counts a reader before it loads the live pointer and uncounts it after, so
    // releaseRetiredSnapshots sees a nonzero count while any snapshot is being read.
    explicit ReadScope (std::atomic<int>& counter) noexcept : readers (counter) { readers.fetch_add (1); }
    ~ReadScope() noexcept { readers.fetch_sub (1); }

    ReadScope (const ReadScope&) = delete;
    ReadScope& operator= (const ReadScope&) = delete;

private:
    std::atomic<int>& readers;
};
} // namespace

Lyrn2_MidiCCManager::Lyrn2_MidiCCManager (juce::AudioProcessorValueTreeState& parameterTree,
                                          const juce::String& propsFilePath,
                                          const juce::String& defaultTarget)
    : corvane::MidiCCManager (parameterTree, propsFilePath, defaultTarget)
{
    // Builds the first snapshot so controller messages find mappings from the start.
    rebuildSnapshot();
}

Lyrn2_MidiCCManager::~Lyrn2_MidiCCManager()
{
    // Teardown order: no pending async update may run on a destroyed object, tree changes must
    // stop rebuilding, and later controller messages find a null snapshot and return.
    actionUpdate.cancel();
    tree.removeListener (this);
    live.store (nullptr);
}

void Lyrn2_MidiCCManager::addAction (const juce::String& name, Action action)
{
    // Duplicate names are ignored, so the first function registered under a name stays; indexes
    // held in snapshots keep pointing at the same action because actions are only appended here.
    if (findAction (name) >= 0)
        return;

    actions.emplace_back (name, std::move (action));

    // A mapping read from the props file may have been waiting for this name.
    rebuildSnapshot();
}

// Runs the action at once on the calling thread; returns false when the name is unknown or its
// function is empty.
bool Lyrn2_MidiCCManager::performAction (const juce::String& name, float value)
{
    const auto index = findAction (name);

    if (index < 0 || ! actions[(size_t) index].second)
        return false;

    actions[(size_t) index].second (value);
    return true;
}

int Lyrn2_MidiCCManager::findAction (const juce::String& name) const
{
    // Linear search returning the first match's position, or −1.
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i].first == name)
            return (int) i;

    return -1;
}

//==============================================================================
void Lyrn2_MidiCCManager::handleControllerMessage (int, int controller, int value)
{
    // The scope opens before the load so a rebuild cannot free this snapshot during the loop.
    const ReadScope scope (readers);
    const auto* snapshot = live.load();

    if (snapshot == nullptr)
        return;

    // Maps 0..127 onto 0..1: 64 gives about 0.504, and 127 gives 1.
    const float v = (float) value / 127.0f;
    bool unknownHit = false;

    // Every mapping with this controller is applied, so one controller can drive several targets.
    for (const auto& mapping : snapshot->mappings)
    {
        if (mapping.cc != controller)
            continue;

        if (auto* p = mapping.parameter)
        {
            // A locked effect's parameter refuses the value; the host must
            // not hear (and record) one the parameter does not hold.
            if (mapping.blockable != nullptr && mapping.blockable->isBlocked())
                continue;

            float x = v;

            switch (mapping.rule)
            {
                // Example: with sensitivity 1 the scale is 0.5, so value 127 sets the LFO depth to
                // 0.5 of its normalised range.
                case Rule::modWheel:  x = modWheelScale.load (std::memory_order_relaxed) * v; break;
                // Booleans switch at the midpoint: 63 gives 0, 64 gives 1.
                case Rule::toggle:    x = value > 63 ? 1.0f : 0.0f; break;
                // Ranges centred on zero get an exact centre: 64 maps to 0.5 instead of 0.504.
                case Rule::symmetric: x = value == 64 ? 0.5f : v; break;
                case Rule::plain:     break;
            }

            p->setValueNotifyingHost (x);
        }
        else if (mapping.action >= 0)
        {
            // Actions run later in handleAsyncUpdate, not in this callback.
            queue ({ mapping.action, v, controller });
        }
        else
        {
            // Only flagged here; one report is queued after the loop, however many unresolved
            // mappings match.
            unknownHit = true;
        }
    }

    // The message thread says which mappings of this controller name nothing.
    if (unknownHit)
        queue ({ unknownTarget, v, controller });
}

// Writes one entry into the ring; the update is triggered even when the entry is dropped, so
// entries already queued still get drained.
void Lyrn2_MidiCCManager::queue (const QueuedAction& entry) noexcept
{
    // A full ring drops the new entry.
    if (actionFifo.getFreeSpace() > 0)
    {
        // The write scope commits the slot when it ends.
        const auto scope = actionFifo.write (1);

        if (scope.blockSize1 > 0)
            actionRing[(size_t) scope.startIndex1] = entry;
    }

    actionUpdate.trigger();
}

void Lyrn2_MidiCCManager::handleAsyncUpdate()
{
    // Everything queued so far runs now; entries that arrive meanwhile get an
    // update of their own.
    for (int pending = actionFifo.getNumReady(); pending > 0; --pending)
    {
        QueuedAction entry;

        {
            // The read scope ends before the action runs, freeing the slot so new entries can be
            // queued meanwhile.
            const auto scope = actionFifo.read (1);
            entry = actionRing[(size_t) scope.startIndex1];
        }

        if (entry.action == unknownTarget)
        {
            reportUnknownTargets (entry.controller);
            continue;
        }

        // Skips out-of-range indexes and empty functions.
        if (entry.action >= (int) actions.size() || ! actions[(size_t) entry.action].second)
            continue;

        // Only std::exception and its subclasses are caught; anything else leaves this loop.
        try
        {
            actions[(size_t) entry.action].second (entry.value);
        }
        catch (const std::exception&)
        {
            // One failing action does not keep the others from running.
        }
    }

    if (actionFifo.getNumReady() > 0)
        actionUpdate.trigger();
}

// Rescans the tree, not the snapshot, so actions added since the last rebuild no longer count as
// unknown.
void Lyrn2_MidiCCManager::reportUnknownTargets (int controller) const
{
    for (const auto& child : tree)
    {
        if (! child.hasProperty (ccID) || (int) child[ccID] != controller)
            continue;

        const auto id = child[idID].toString();

        if (parameters.getParameter (id) == nullptr && findAction (id) < 0)
            std::cerr << "MIDI mapping of controller " << controller << ": \"" << id
                      << "\" names neither a parameter nor an action" << std::endl;
    }
}

//==============================================================================
void Lyrn2_MidiCCManager::rebuildSnapshot()
{
    // Builds a complete new snapshot on the side; readers keep using the old one until the store
    // below.
    auto next = std::make_unique<Snapshot>();
    next->mappings.reserve ((size_t) tree.getNumChildren());

    for (const auto& child : tree)
    {
        // Children without a cc property map nothing and are skipped.
        if (! child.hasProperty (ccID))
            continue;

        Mapping mapping;
        mapping.cc = (int) child[ccID];

        const auto id = child[idID].toString();

        if (auto* p = parameters.getParameter (id))
        {
            mapping.parameter = p;
            // Null when the parameter is not a ProcessorParameterBase, in which case the mapping
            // is never blocked.
            mapping.blockable = dynamic_cast<const corvane::ProcessorParameterBase*> (p);
            // Rule choice below: cc 1 on a layer LFO depth gets modWheel; otherwise ranges whose
            // ends do not cancel get toggle for booleans and plain for others, and zero-sum ranges
            // such as −1..1 or −50..50 get symmetric.
            const auto& range = p->getNormalisableRange();

            // The mod wheel scales the layer LFO depths, but only for the
            // target's own (first) mapping.
            if (mapping.cc == 1 && (id == "LayerALFOAmount" || id == "LayerBLFOAmount")
                && getControllerFor (id) == 1)
                mapping.rule = Rule::modWheel;
            else if (range.start + range.end != 0.0f)
                mapping.rule = dynamic_cast<corvane::ProcessorParameterBool*> (p) != nullptr ? Rule::toggle : Rule::plain;
            else
                mapping.rule = Rule::symmetric;
        }
        else
        {
            // Not a parameter: store the action index, or −1 when no action has that name yet,
            // which makes the mapping report as unknown.
            mapping.action = findAction (id);
        }

        next->mappings.push_back (mapping);
    }

    // The old snapshot is retired, not deleted, since a reader may still be inside it.
    if (current != nullptr)
        retired.push_back (std::move (current));

    current = std::move (next);
    // Publish before trying to release, so any reader counted after this point sees the new
    // snapshot.
    live.store (current.get());
    releaseRetiredSnapshots();
}

// When a reader is inside, retired snapshots are kept until a later rebuild finds none.
void Lyrn2_MidiCCManager::releaseRetiredSnapshots()
{
    // A reader that starts after the store above sees the new snapshot, so
    // once no reader is inside, nobody holds a retired one.
    if (readers.load() == 0)
        retired.clear();
}

bool Lyrn2_MidiCCManager::belongsToMappings (const juce::ValueTree& t) const
{
    // True for the mapping tree itself or any tree nested under it.
    return t == tree || t.isAChildOf (tree);
}

//==============================================================================
void Lyrn2_MidiCCManager::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    if (property == modWheelSensitivityID)
    {
        // Sensitivity 0, 1 and 2 pick the mod-wheel scale, and other values leave it unchanged;
        // this is checked on whichever tree reports the property.
        switch ((int) changed[property])
        {
            case 0: modWheelScale = 0.17341f; break;
            case 1: modWheelScale = 0.5f; break;
            case 2: modWheelScale = 1.0f; break;
            default: break;
        }

        return;
    }

    // Inside the mapping tree only id and cc changes alter the snapshot; other properties there
    // are neither rebuilt on nor passed to the base class.
    if (changed != tree && changed.isAChildOf (tree))
    {
        if (property == idID || property == ccID)
            rebuildSnapshot();

        return;
    }

    // Changes on the mapping tree itself and on other trees go to the base class.
    corvane::MidiCCManager::valueTreePropertyChanged (changed, property);
}

void Lyrn2_MidiCCManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    // Any added, removed or reordered mapping rebuilds the snapshot.
    if (belongsToMappings (parent))
        rebuildSnapshot();
}

void Lyrn2_MidiCCManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (belongsToMappings (parent))
        rebuildSnapshot();
}

void Lyrn2_MidiCCManager::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (belongsToMappings (parent))
        rebuildSnapshot();
}

void Lyrn2_MidiCCManager::valueTreeRedirected (juce::ValueTree& redirected)
{
    // Redirection swaps the tree's data wholesale, so every mapping is read again.
    if (redirected == tree)
        rebuildSnapshot();
}
