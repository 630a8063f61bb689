#pragma once

#include "library/kvlCPTCipher.h"
#include "library/kvlCPTFileInput.h"
#include "library/kvlException.h"
#include "library/kvlFileSystemProvider.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace corvane::kvl
{
/** One CPT2 archive: validated and indexed when built, then read-only.

    The reader holds no open file once its constructor returns; every entry
    stream opens the archive itself. Every failure to open or validate is
    thrown as an Exception.
*/
class CPTFile : public FileSystemProvider
{
public:
    static constexpr int blockSize = 4096;
    static constexpr juce::uint32 magic = 0xF00B00FFu;

    struct Entry
    {
        juce::String name;
        juce::uint64 offset = 0;
        juce::int32 size = 0;
        bool isDirectory = false;
        juce::int32 id = 0;
        juce::int32 parentId = 0;
    };

    explicit CPTFile (const juce::String& path);
    CPTFile (const CPTFile&) = default;
    ~CPTFile() override = default;

    bool isDirectory (const juce::String& name) const override;
    bool exists (const juce::String& name) const override;
    void listDirectory (const juce::String& name, juce::StringArray& out) const override;
    std::unique_ptr<Input> createInputStream (const juce::String& name) const override;

    /** As createInputStream, and null as well when the archive file is gone. */
    std::unique_ptr<CPTFileInput> openEntry (const juce::String& name) const;

    /** The whole entry; empty when it cannot be opened. */
    juce::MemoryBlock loadEntry (const juce::String& name) const;

    /** Version, size and info length; the cipher state; then every entry name. */
    void getInfo (juce::StringArray& out) const;

    /** Copies the entry once to the temporary folder and returns that file; an
        empty File for an unknown entry or a name that would leave the folder. */
    virtual juce::File extractToTempFile (const juce::String& name);

    /** False for names that could escape a target folder ("..", a leading "/",
        "\\" or ":"). */
    static bool isSafeEntryName (const juce::String& name);

    const juce::String& getPath() const noexcept       { return path; }
    const juce::File& getArchiveFile() const noexcept  { return archiveFile; }
    bool isEnciphered() const noexcept                 { return enciphered; }
    float getVersion() const noexcept                  { return version; }
    juce::uint32 getSize() const noexcept              { return size; }
    juce::uint32 getInfoLength() const noexcept        { return infoLength; }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    const Entry* findEntry (const juce::String& name) const;

protected:
    /** Writes the entry to target through a temporary sibling; returns target,
        or an empty File when the entry could not be opened or written. */
    juce::File extractTo (const juce::String& name, const juce::File& folder, const juce::String& relativePath) const;

private:
    void readHeaderAndIndex();
    void readBytes (void* dest, juce::uint64 numBytes);
    juce::uint32 readU32();
    juce::uint16 readU16();

    juce::uint32 size = 0;
    juce::uint32 infoLength = 0;
    float version = 0.0f;
    juce::String path;
    bool enciphered = false;
    juce::uint32 seed = 0;
    CPTCipher::Key key {};
    std::vector<Entry> entries;

    // Only used while the constructor reads the header and the index.
    std::vector<juce::uint8> block;
    juce::int64 cachedBlock = -1;
    juce::uint64 position = 0;
    juce::uint64 fileSize = 0;
    juce::File archiveFile;
    std::FILE* handle = nullptr;
};
} // namespace corvane::kvl
