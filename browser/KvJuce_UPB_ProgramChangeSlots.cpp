/*
 * Edits the program-change slots tree by child index, where index n is what program change n
 * selects. A slot is assigned when its "assigned_patch" is anything other than "Empty". Clearing a
 * slot removes the child and inserts a fresh empty one at the same index, so the order of children
 * is kept. Moving a slot copies the source's properties onto the target and then clears the
 * source.
 */
#include "browser/KvJuce_UPB_ProgramChangeSlots.h"

#include "browser/BrowserKeys.h"

bool KvJuce_UPB_ProgramChangeSlots::isAssigned (const juce::ValueTree& slots, int slot)
{
    const auto child = slots.getChild (slot);
    // An index with no child, such as -1 or 128 in a 128-slot tree, counts as unassigned.
    return child.isValid() && child[BrowserKeys::assignedPatch].toString() != emptyName;
}

bool KvJuce_UPB_ProgramChangeSlots::anyAssigned (const juce::ValueTree& slots, int first, int count)
{
    for (int i = 0; i < count; ++i)
        if (isAssigned (slots, first + i))
            return true;

    return false;
}

bool KvJuce_UPB_ProgramChangeSlots::assign (juce::ValueTree& slots, int slot, const Assignment& patch)
{
    auto child = slots.getChild (slot);

    if (! child.isValid())
        return false;

    child.setProperty (BrowserKeys::assignedPatch, patch.name, nullptr);
    child.setProperty (BrowserKeys::path, patch.path, nullptr);
    return true;
}

int KvJuce_UPB_ProgramChangeSlots::assignRun (juce::ValueTree& slots, int first, const juce::Array<Assignment>& patches)
{
    int written = 0;

    for (const auto& patch : patches)
    {
        // Stops at the first missing slot. In a 128-slot tree, starting at 126 with five patches
        // writes two.
        if (! assign (slots, first + written, patch))
            break;

        ++written;
    }

    return written;
}

bool KvJuce_UPB_ProgramChangeSlots::move (juce::ValueTree& slots, int source, int target)
{
    const auto from = slots.getChild (source);
    auto to = slots.getChild (target);

    // Nothing is changed unless both slots exist and differ.
    if (source == target || ! from.isValid() || ! to.isValid())
        return false;

    to.copyPropertiesFrom (from, nullptr);
    return clear (slots, source);
}

juce::ValueTree KvJuce_UPB_ProgramChangeSlots::makeEmptySlot (int slot)
{
    // Index 0 gives "Slot1", matching the one-based names.
    return juce::ValueTree ("Slot" + juce::String (slot + 1), { { BrowserKeys::assignedPatch, emptyName }, { BrowserKeys::path, "" } });
}

bool KvJuce_UPB_ProgramChangeSlots::clear (juce::ValueTree& slots, int slot)
{
    if (! slots.getChild (slot).isValid())
        return false;

    slots.removeChild (slot, nullptr);
    slots.addChild (makeEmptySlot (slot), slot, nullptr);
    return true;
}

void KvJuce_UPB_ProgramChangeSlots::clearAll (juce::ValueTree& slots)
{
    for (int i = 0; i < slots.getNumChildren(); ++i)
        clear (slots, i);
}
