#pragma once

#include <juce_core/juce_core.h>

namespace lyrntest
{
/** A patch of the small tag library, its tags written as a patch's metadata
    holds them (comma-separated). */
struct SmallTagEntry
{
    const char* name;
    const char* collection;
    const char* category;
    const char* types;
    const char* timbres;
    bool favourite = false;
};

/** Eight patches in two collections for the library view's filters: Choir
    carries no types, Glass no timbres, Fat Pad one type twice. */
struct SmallTagLibrary
{
    using Entry = SmallTagEntry;

    static constexpr Entry entries[] = {
        { "Hollow",      "User",    "Pad",  "Soft",         "Dark, Airy" },
        { "Alpha Pad",   "Factory", "Pad",  "Warm, Soft",   "Dark", true },
        { "Bright Lead", "Factory", "Lead", "Bright",       "Airy" },
        { "Choir",       "Factory", "Pad",  "",             "Airy, Dark" },
        { "Deep Bass",   "Factory", "Bass", "Warm",         "Dark" },
        { "Echo Keys",   "User",    "Keys", "Soft, Bright", "Airy", true },
        { "Fat Pad",     "User",    "Pad",  "Warm, Warm",   "Dark" },
        { "Glass",       "User",    "Keys", "Bright",       "" },
    };

    /** A metadata text's tags, one by one. */
    static juce::StringArray tags (const char* text)
    {
        auto list = juce::StringArray::fromTokens (text, ",", "");
        list.trim();
        list.removeEmptyStrings();
        return list;
    }
};
} // namespace lyrntest
