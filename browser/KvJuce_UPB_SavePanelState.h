#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The save panel's input "IVT_State": the metadata the next save writes.
    A deep copy of it is what the patch manager's savePatch takes. */
class KvJuce_UPB_SavePanelState
{
public:
    /** "name" "Untitled", "author" "", "collection" "Init", "category" "",
        then "types0".."types9" and "timbres0".."timbres9" empty, interleaved. */
    static juce::ValueTree createDefault();

    /** Fills "<key>0".."<key>9" with the first ten tags; a tag left at the
        picker's "NO TAG" and the slots past the given tags stay empty. */
    static void setTags (juce::ValueTree& state, const juce::String& key, const juce::StringArray& tags);

    /** The tree the save hands to the patch manager: a deep copy. */
    static juce::ValueTree makeSaveInput (const juce::ValueTree& state) { return state.createCopy(); }

    static constexpr const char* stateType = "IVT_State";
    static constexpr const char* noTag = "NO TAG";
    static constexpr int maxTags = 10;
};
