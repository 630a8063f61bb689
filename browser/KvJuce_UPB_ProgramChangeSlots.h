#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The edits of the 128 program-change slots, on the browser state's
    "ProgChangeSlots" tree: children "Slot1".."Slot128", each with
    "assigned_patch" (a patch name, "Empty" when unassigned) and "path".

    Slots are addressed by index (0 is "Slot1"), as program change n selects
    the child at index n. Every property is written with one set, so a reader
    never sees half a name. Message thread: the program-change receiver reads
    the slots there too, never on the audio thread. */
class KvJuce_UPB_ProgramChangeSlots
{
public:
    struct Assignment
    {
        juce::String name, path;
    };

    static bool isAssigned (const juce::ValueTree& slots, int slot);

    /** True when any existing slot of first .. first + count - 1 is assigned. */
    static bool anyAssigned (const juce::ValueTree& slots, int first, int count);

    /** Writes the patch into the slot; false when there is no such slot. */
    static bool assign (juce::ValueTree& slots, int slot, const Assignment& patch);

    /** Writes the patches into consecutive slots from first on, stopping after
        the last slot; the number written. */
    static int assignRun (juce::ValueTree& slots, int first, const juce::Array<Assignment>& patches);

    /** Moves an assignment: the target takes the source's properties and the
        source is cleared (not a swap). False, and nothing changed, when both
        are the same slot or either does not exist. */
    static bool move (juce::ValueTree& slots, int source, int target);

    /** Replaces the slot by a fresh empty one at the same index. */
    static bool clear (juce::ValueTree& slots, int slot);
    static void clearAll (juce::ValueTree& slots);

    /** A fresh empty slot for index (its type "Slot" + index + 1). */
    static juce::ValueTree makeEmptySlot (int slot);

    static constexpr const char* treeType = "ProgChangeSlots";
    static constexpr const char* emptyName = "Empty";
    static constexpr int numSlots = 128;
};
