#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace content
{
/** Builds a CPT2 archive: entries are added in index order (missing parent
    folders first), then the archive is written plain or enciphered. */
class CPTWriter
{
public:
    /** Adds the folder and its missing parents; returns its id. */
    int addDirectory (const juce::String& path);
    /** Adds a file entry (and its missing parent folders). */
    void addFile (const juce::String& path, juce::MemoryBlock data);

    void setInfo (juce::String text) { info = std::move (text); }

    /** The archive's bytes. Enciphered archives keep every entry on an 8-byte
        unit and end on a whole unit, so each page deciphers cleanly. */
    juce::MemoryBlock build (bool enciphered, juce::uint32 seed) const;

    /** Writes build() to a temporary sibling and renames it over file. */
    bool write (const juce::File& file, bool enciphered, juce::uint32 seed) const;

    int getNumEntries() const noexcept { return (int) entries.size(); }

private:
    struct Entry
    {
        juce::String name;
        bool isDirectory = false;
        int id = 0, parentId = 0;
        juce::MemoryBlock data;
    };

    int findDirectory (const juce::String& path) const;

    std::vector<Entry> entries;
    juce::String info { "Lyrn IV content" };
    int nextId = 1;
};
} // namespace content
