/*
 * Streams one archive entry through a single cached page read from the entry's offset, deciphering
 * each page whole when the archive is enciphered. read maps position to a page and loadPage fills
 * it. filePosition records where the handle stands after a full page, so the next sequential page
 * is read without a seek. A short read at the file's end is zero-padded and marked by pageFill,
 * which read never passes.
 */
#include "library/kvlCPTFileInput.h"

#include "core/RegularFile.h"
#include "library/kvlException.h"

#include <cstring>

namespace corvane::kvl
{
namespace
{
juce::String moduleName() { return juce::String (__FILE__).upToLastOccurrenceOf (".", false, false); }
} // namespace

// A negative entry size is clamped to 0, giving an empty stream.
CPTFileInput::CPTFileInput (const juce::String& path, juce::uint64 entryOffset, juce::int32 entrySize,
                            const CPTCipher::Key& cipherKey, bool isEnciphered)
    : archivePath (path), offset (entryOffset), size (juce::jmax (0, entrySize)),
      key (cipherKey), enciphered (isEnciphered)
{
    handle = corvane::openRegularFile (archivePath);

    if (handle == nullptr)
        throw Exception ("Couldn't open file", moduleName(), __LINE__, Exception::cannotOpen);
}

CPTFileInput::~CPTFileInput()
{
    if (handle != nullptr)
        std::fclose (handle);
}

bool CPTFileInput::loadPage (juce::int64 pageIndex)
{
    if (pageIndex == cachedPage)
        return true;

    if (handle == nullptr)
        return false;

    // Example: an entry at offset 10000 has page 1 at byte 14096 of the archive.
    const auto start = (juce::int64) offset + pageIndex * pageSize;

    // Sequential pages need no repositioning (a seek would drop the C buffer).
    if (start != filePosition)
    {
        if (auto result = fseeko (handle, (off_t) start, SEEK_SET); result != 0)
        {
            filePosition = -1;
            throw Exception ("Couldn't seek to offset in CPT2 archive", moduleName(), __LINE__, result);
        }
    }

    // A short read (the last page of the file) must never serve what the
    // buffer held before: only the bytes read count.
    pageFill = (int) std::fread (page, 1, pageSize, handle);
    // After a short read the handle's position is not tracked, so -1 forces a seek next time.
    filePosition = pageFill == pageSize ? start + pageSize : -1;
    std::memset (page + pageFill, 0, (size_t) (pageSize - pageFill));

    // The zero padding is deciphered with the rest; read still stops at pageFill.
    if (enciphered)
        CPTCipher::decipher (page, (size_t) pageSize, key);

    cachedPage = pageIndex;
    return true;
}

int CPTFileInput::read (void* dest, int count)
{
    int copied = 0;
    auto* out = static_cast<juce::uint8*> (dest);

    while (copied < count && (juce::int64) position < (juce::int64) size)
    {
        if (! loadPage ((juce::int64) (position / pageSize)))
            break;

        const auto within = (int) (position % pageSize);

        // Reached when the file ends before the entry does; the read returns what it has.
        if (within >= pageFill)
            break;

        // Example: size 5000, position 4090 and count 100 copy 6 bytes from page 0, then 94 from
        // page 1.
        const auto n = (int) juce::jmin ((juce::int64) (count - copied),
                                         (juce::int64) (pageFill - within),
                                         (juce::int64) size - (juce::int64) position);

        if (n <= 0)
            break;

        std::memcpy (out + copied, page + within, (size_t) n);
        copied += n;
        position += (juce::uint32) n;
    }

    return copied;
}

// Reads one byte at a time up to and including a newline. The last slot of dest is always zeroed,
// so at most count - 1 characters are kept.
void CPTFileInput::readLine (char* dest, int count)
{
    if (count < 1)
        return;

    int n = 0;

    while (n < count)
    {
        char c = 0;

        if (read (&c, 1) != 1)
            break;

        dest[n++] = c;

        if (c == '\n')
            break;
    }

    if (n < count)
        dest[n] = 0;

    dest[count - 1] = 0;
}

juce::File CPTFileInput::getFile()
{
    throw Exception ("Unimplemented", moduleName(), __LINE__, Exception::formatError);
}

void CPTFileInput::seek (int delta, int mode)
{
    switch (mode)
    {
        case 0: position = (juce::uint32) delta; break;
        case 1: position += (juce::uint32) delta; break;
        // No mode clamps; a position at or past size makes read return 0 and isExhausted true.
        case 2: position = (juce::uint32) size - (juce::uint32) delta; break;
        default: break;
    }
}

// After close, read returns 0, since the cleared page cache forces loadPage, which fails without a
// handle; the destructor then skips fclose.
void CPTFileInput::close()
{
    if (handle != nullptr)
        std::fclose (handle);

    handle = nullptr;
    position = 0;
    cachedPage = -1;
    filePosition = -1;
    pageFill = 0;
}
} // namespace corvane::kvl
