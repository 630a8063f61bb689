#pragma once

#include "library/kvlCPTCipher.h"
#include "library/kvlInput.h"

#include <cstdio>

namespace corvane::kvl
{
/** A stream over one archive entry, with its own handle on the archive and
    one cached 4096-byte page (pages are counted from the entry's offset). */
class CPTFileInput : public Input
{
public:
    static constexpr int pageSize = 4096;

    /** Throws Exception ("Couldn't open file") when the archive cannot be opened. */
    CPTFileInput (const juce::String& archivePath, juce::uint64 entryOffset, juce::int32 entrySize,
                  const CPTCipher::Key& key, bool enciphered);
    ~CPTFileInput() override;

    int read (void* dest, int count) override;
    void readLine (char* dest, int count) override;
    /** Entries are not files: always throws Exception ("Unimplemented"). */
    juce::File getFile() override;
    /** Mode 0 from the start, 1 from the current position, 2 back from the end. */
    void seek (int offset, int mode) override;
    int getPosition() override                { return (int) position; }
    bool isExhausted() override               { return position >= (juce::uint32) size; }
    void close() override;
    int getSize() override                    { return size; }

private:
    bool loadPage (juce::int64 page);

    juce::String archivePath;
    juce::uint64 offset;
    juce::int32 size;
    CPTCipher::Key key;
    juce::uint32 position = 0;
    std::FILE* handle = nullptr;
    juce::uint8 page[pageSize] = {};
    juce::int64 cachedPage = -1;
    juce::int64 filePosition = 0;
    int pageFill = 0;
    bool enciphered;

    JUCE_DECLARE_NON_COPYABLE (CPTFileInput)
};
} // namespace corvane::kvl
