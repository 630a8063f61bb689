#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include "core/PolledUpdate.h"

#include <atomic>
#include <functional>
#include <memory>

/** Watches the incoming MIDI for program changes and has the addressed slot's
    patch loaded on the message thread.

    The audio thread only records the last program number and flags the shared
    update poll (no timer of its own runs while nothing arrives), which picks it up
    on the message thread, finds the child at index n of the browser
    state's "ProgChangeSlots" ("Slot<n+1>" in the default order) and calls
    back with its "assigned_patch". */
class KvJuce_UPB_ProgChangeReciever
{
public:
    explicit KvJuce_UPB_ProgChangeReciever (std::shared_ptr<juce::ValueTree> browserState);

    /** Audio thread, once per block; reads the buffer only. */
    void processMidi (const juce::MidiBuffer& midi) noexcept;

    /** Message thread: resolves a recorded program change (the poll calls it). */
    void handlePendingProgramChange();

    /** The program number recorded and not yet handled, or -1. */
    int getPendingProgram() const noexcept { return pendingProgram.load(); }

    /** Called with the slot's patch name (message thread). */
    std::function<void (juce::String)> callback;

private:
    std::shared_ptr<juce::ValueTree> state;
    std::atomic<int> pendingProgram { -1 };
    corvane::PolledUpdate update { [this] { handlePendingProgramChange(); } };
};
