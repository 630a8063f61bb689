#pragma once

#include "core/MidiCCManager.h"
#include "core/PolledUpdate.h"
#include "core/ProcessorParameterBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** Maps learned MIDI controllers to parameters and named actions.

    The audio thread never reads the mapping tree: every change of the tree
    builds an immutable list of the mappings on the message thread, published
    through an atomic pointer. A controller mapped to a parameter sets it at
    once; one mapped to an action queues the action's index and value in a
    fixed ring, and every queued action runs at the next tick of the shared
    update timer on the message thread (the audio thread only sets a flag). */
class Lyrn2_MidiCCManager : public corvane::MidiCCManager
{
public:
    using Action = std::function<void (float)>;

    Lyrn2_MidiCCManager (juce::AudioProcessorValueTreeState& parameters,
                         const juce::String& propsFilePath,
                         const juce::String& defaultTarget);
    ~Lyrn2_MidiCCManager() override;

    /** Registers a named action, called on the message thread with the
        controller value / 127. A name keeps its first action. */
    void addAction (const juce::String& name, Action action);

    /** Runs a registered action at once (message thread); false when there is none. */
    bool performAction (const juce::String& name, float value);

    void handleControllerMessage (int channel, int controller, int value) override;

    /** Runs the queued actions (message thread; asked for by the audio thread). */
    void handleAsyncUpdate();

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeRedirected (juce::ValueTree& redirected) override;

    float getModWheelScale() const noexcept { return modWheelScale.load(); }

    /** Ring slots for queued actions; at most actionQueueSize - 1 are held. */
    static constexpr int actionQueueSize = 8192;

private:
    enum class Rule { plain, toggle, symmetric, modWheel };

    struct Mapping
    {
        int cc = -1;
        juce::RangedAudioParameter* parameter = nullptr;
        /** The parameter's lock flag, when it has one. */
        const corvane::ProcessorParameterBase* blockable = nullptr;
        Rule rule = Rule::plain;
        int action = -1;   // index into actions, -1 when the id names no action either
    };

    struct Snapshot
    {
        std::vector<Mapping> mappings;
    };

    struct QueuedAction
    {
        int action = 0;    // index into actions, or unknownTarget
        float value = 0.0f;
        int controller = 0;
    };

    static constexpr int unknownTarget = -1;

    void rebuildSnapshot();
    void releaseRetiredSnapshots();
    bool belongsToMappings (const juce::ValueTree& t) const;
    int findAction (const juce::String& name) const;
    void reportUnknownTargets (int controller) const;
    void queue (const QueuedAction& entry) noexcept;

    std::vector<std::pair<juce::String, Action>> actions;

    // Published mapping list; the message thread owns every snapshot and frees
    // a replaced one only once no audio-thread reader can still hold it.
    std::unique_ptr<const Snapshot> current;
    std::vector<std::unique_ptr<const Snapshot>> retired;
    std::atomic<const Snapshot*> live { nullptr };
    std::atomic<int> readers { 0 };

    juce::AbstractFifo actionFifo { actionQueueSize };
    std::array<QueuedAction, (size_t) actionQueueSize> actionRing {};
    corvane::PolledUpdate actionUpdate { [this] { handleAsyncUpdate(); } };

    JUCE_DECLARE_NON_COPYABLE (Lyrn2_MidiCCManager)
};
