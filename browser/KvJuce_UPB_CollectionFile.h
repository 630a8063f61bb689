#pragma once

#include "core/CompressedValueTree.h"

#include <vector>

namespace corvane { class ErrorChannel; }

/** An exported collection: a tree file holding "CORVANE_COLLECTION" {"name",
    "instrument"} with one "patch" child per patch file, as read from it.

    Reading is strict, as the file comes from elsewhere: the stream must
    decompress to at most maxTreeBytes and hold exactly one well-formed tree
    (counts within the data, nesting bounded, nothing left over), so a
    truncated or hostile file reads as no collection at all. */
class KvJuce_UPB_CollectionFile
{
public:
    /** The patch files that cannot be read add nothing; each is added to
        unreadable (when given) with the reason, for the caller to report. */
    static juce::ValueTree create (const juce::String& name, const juce::Array<juce::File>& patchFiles,
                                   juce::StringArray* unreadable = nullptr);

    /** The files of the library entries of one collection, in library order:
        entries whose "path" names no existing file are left out. */
    static juce::Array<juce::File> gatherPatchFiles (const juce::ValueTree& library, const juce::String& collection);

    /** The library's collections, each once, in library order; an entry
        without a collection adds none. */
    static juce::StringArray collectionNames (const juce::ValueTree& library);

    /** The names of the library's entries of one collection, in library order. */
    static juce::StringArray entryNames (const juce::ValueTree& library, const juce::String& collection);

    /** Of the files given (a scan's duplicates), in their order, those that
        still exist and hold a patch of the collection: files no library entry
        names, which a delete by the entries leaves on disk. */
    static juce::StringArray filesOfCollection (const std::vector<juce::String>& paths, const juce::String& collection);

    /** Writes the collection's patches into file, named after it. */
    static bool exportCollection (const juce::ValueTree& library, const juce::String& collection, const juce::File& file,
                                  juce::StringArray* unreadable = nullptr);

    static bool write (const juce::ValueTree& collection, const juce::File& file);

    /** The file an export chosen as "chosen" writes: "<base name>.lyr4Col"
        beside it, the base name being nameForFile (chosen). */
    static juce::File exportFileFor (const juce::File& chosen);

    /** Exports the collection to exportFileFor (chosen), replacing that file
        whole or not at all; a failure is reported on the channel (when given)
        as "The collection could not be exported to <path>.". Returns the file
        written, or an invalid File. */
    static juce::File exportToChosenFile (const juce::ValueTree& library, const juce::String& collection,
                                          const juce::File& chosen, corvane::ErrorChannel* errors);

    /** An invalid tree unless the file holds a "CORVANE_COLLECTION". */
    static juce::ValueTree read (const juce::File& file);

    /** The same for a file's bytes. */
    static juce::ValueTree readFromData (const void* data, size_t size);

    /** The tree a decompressed stream holds, or an invalid one unless the
        bytes are exactly one well-formed tree. */
    static juce::ValueTree parseTree (const void* data, size_t size);

    /** The collection's name for an export file: its name without the text
        from the last "." on. */
    static juce::String nameForFile (const juce::File& file);

    static constexpr const char* collectionType = "CORVANE_COLLECTION";
    static constexpr const char* instrumentName = "Lyrn IV";
    static constexpr const char* fileExtension = ".lyr4Col";
    /** What the import chooser offers: earlier exports were named ".Lyr4Col",
        and file names match case-sensitively here. */
    static constexpr const char* importPattern = "*.lyr4Col;*.Lyr4Col;*.cpt2";
    static constexpr size_t maxTreeBytes = corvane::maxTreeBytes;
    static constexpr int maxDepth = corvane::maxTreeDepth;
};
