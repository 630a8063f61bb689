#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** An exported collection: a tree file holding "CORVANE_COLLECTION" {"name",
    "instrument"} with one "patch" child per patch file, as read from it. */
class KvJuce_UPB_CollectionFile
{
public:
    /** The patch files that do not parse as XML add nothing. */
    static juce::ValueTree create (const juce::String& name, const juce::Array<juce::File>& patchFiles);

    static bool write (const juce::ValueTree& collection, const juce::File& file);

    /** An invalid tree unless the file holds a "CORVANE_COLLECTION". */
    static juce::ValueTree read (const juce::File& file);

    /** The collection's name for an export file: its name without the text
        from the last "." on. */
    static juce::String nameForFile (const juce::File& file);

    static constexpr const char* collectionType = "CORVANE_COLLECTION";
    static constexpr const char* instrumentName = "Lyrn IV";
    static constexpr const char* fileExtension = ".Lyr4Col";
};
