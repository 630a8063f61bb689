/*
 * Builds the save panel's default metadata tree and writes tag lists into its numbered slots.
 * Every slot up to maxTags is written each time.
 */
#include "browser/KvJuce_UPB_SavePanelState.h"

#include "browser/BrowserKeys.h"

juce::ValueTree KvJuce_UPB_SavePanelState::createDefault()
{
    juce::ValueTree state (stateType);
    state.setProperty (BrowserKeys::name, "Untitled", nullptr);
    state.setProperty ("author", "", nullptr);
    state.setProperty (BrowserKeys::collection, "Init", nullptr);
    state.setProperty (BrowserKeys::category, "", nullptr);

    for (int i = 0; i < maxTags; ++i)
    {
        state.setProperty ("types" + juce::String (i), "", nullptr);
        state.setProperty ("timbres" + juce::String (i), "", nullptr);
    }

    return state;
}

void KvJuce_UPB_SavePanelState::setTags (juce::ValueTree& state, const juce::String& key, const juce::StringArray& tags)
{
    for (int i = 0; i < maxTags; ++i)
    {
        // A short list blanks the remaining slots. For example, tags {"A", "NO TAG"} give key0 "A"
        // and leave key1 to key9 empty, so no tag from an earlier list survives.
        const auto tag = i < tags.size() && tags[i] != noTag ? tags[i] : juce::String();
        state.setProperty (key + juce::String (i), tag, nullptr);
    }
}
