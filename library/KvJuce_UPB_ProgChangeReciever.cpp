#include "library/KvJuce_UPB_ProgChangeReciever.h"

KvJuce_UPB_ProgChangeReciever::KvJuce_UPB_ProgChangeReciever (std::shared_ptr<juce::ValueTree> browserState)
    : state (std::move (browserState))
{
}

void KvJuce_UPB_ProgChangeReciever::processMidi (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
        if (metadata.numBytes >= 2 && (metadata.data[0] & 0xf0) == 0xc0)
        {
            pendingProgram.store (metadata.data[1] & 0x7f);
            update.trigger();
        }
}

void KvJuce_UPB_ProgChangeReciever::handlePendingProgramChange()
{
    const auto program = pendingProgram.exchange (-1);

    if (program < 0 || state == nullptr)
        return;

    // By place, not by name: program n is the slot at index n, whatever the
    // slots are called or however they were reordered.
    const auto slot = state->getChildWithName ("ProgChangeSlots").getChild (program);

    if (! slot.isValid())
        return;

    const auto name = slot["assigned_patch"].toString();

    if (name != "Empty" && callback != nullptr)
        callback (name);
}
