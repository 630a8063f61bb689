/*
 * Validates a CPT2 archive and loads its index when a CPTFile is built, then answers lookups from
 * that in-memory entry list. The constructor opens the archive and runs readHeaderAndIndex. Its
 * readers (readBytes, readU32, readU16) share position, block and cachedBlock as a one-block cache
 * over the handle. Once the constructor returns, the handle is closed and the cache freed, so
 * those readers work only during construction. Each entry stream is a CPTFileInput that opens the
 * archive on its own, and extraction writes an entry through a temporary file beside its target.
 */
#include "library/kvlCPTFile.h"

#include "core/FileReplace.h"
#include "core/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <sstream>

namespace corvane::kvl
{
namespace
{
// Module name for Exception: this source path without its extension.
juce::String moduleName() { return juce::String (__FILE__).upToLastOccurrenceOf (".", false, false); }

// Raises an Exception tagged with this module and the line where the macro is used.
#define CPT_THROW(text, code) throw Exception (text, moduleName(), __LINE__, code)

// Smallest index record: flag, name length, offset, size, id, parent id.
constexpr juce::uint64 minRecordSize = 2 + 4 + 4 + 4 + 4 + 4;

// Closes the referenced handle and nulls it on scope exit, so the constructor's handle is released
// whether reading the index succeeds or throws.
struct HandleCloser
{
    std::FILE*& handle;
    ~HandleCloser()
    {
        if (handle != nullptr)
            std::fclose (handle);
        handle = nullptr;
    }
};
} // namespace

CPTFile::CPTFile (const juce::String& archivePath)
    : path (archivePath), archiveFile (juce::File::getCurrentWorkingDirectory().getChildFile (archivePath))
{
    // Only a regular file: a FIFO named like an archive would block here.
    handle = corvane::openRegularFile (path);

    // An errno of EINVAL after openRegularFile is reported as a non-regular file and any other
    // failure as an unopenable one; both carry cannotOpen.
    if (handle == nullptr)
        CPT_THROW (errno == EINVAL ? "Not a regular file" : "Couldn't open file", Exception::cannotOpen);

    HandleCloser closer { handle };

    try
    {
        readHeaderAndIndex();
    }
    catch (const Exception&)
    {
        // Archive errors pass through unchanged; only other standard exceptions, such as an
        // allocation failure while reserving the index, are rewrapped as formatError.
        throw;
    }
    catch (const std::exception& e)
    {
        CPT_THROW (juce::String ("Invalid CPT File: ") + e.what(), Exception::formatError);
    }

    // The block cache serves only the header and index, so its 4096 bytes are released and
    // cachedBlock reset once reading is done.
    block = {};
    block.shrink_to_fit();
    cachedBlock = -1;
}

// Layout, little-endian: byte 0 is the cipher flag, and bytes 1..4 hold the seed when it is 1. The
// second block starts with magic, major, minor and size, then an INFO chunk (tag, length, body),
// then an IDX! tag, a word this reader skips, the record count and the records.
void CPTFile::readHeaderAndIndex()
{
    // If the seek fails, fileSize stays 0 (a negative ftello is clamped to 0 too), and the archive
    // is then rejected by a later read or bound check.
    if (fseeko (handle, 0, SEEK_END) == 0)
        fileSize = (juce::uint64) juce::jmax ((off_t) 0, ftello (handle));

    // Sizes the cache that readBytes fills one whole block at a time.
    block.assign ((size_t) blockSize, 0);

    juce::uint8 flag = 0;
    readBytes (&flag, 1);

    // Only a flag of exactly 1 turns deciphering on; any other value reads the archive as plain.
    if (flag == 1)
    {
        position = 1;
        seed = readU32();
        key = CPTCipher::buildKey (seed);
        enciphered = true;
    }

    // Block 0 holds only the flag and seed and is never deciphered (readBytes skips block index
    // 0); the header proper starts at the second block.
    position = blockSize;

    if (readU32() != magic)
        CPT_THROW ("Not a valid CPT2 file", Exception::formatError);

    const auto major = readU16();
    const auto minor = readU16();
    // Example: major 1 and minor 0 give 1.0, the only version accepted; minor 5 would give 1.05
    // and be rejected.
    version = (float) minor * 0.01f + (float) major;
    size = readU32();

    if (version != 1.0f)
        CPT_THROW ("Wrong Version of CPT File", Exception::formatError);

    char tag[4];
    // Skips the 12 header bytes (magic 4, major 2, minor 2, size 4) to the INFO tag.
    position = blockSize + 12;
    readBytes (tag, 4);

    if (std::memcmp (tag, "INFO", 4) != 0)
        CPT_THROW ("Invalid CPT File", Exception::formatError);

    infoLength = readU32();
    // The 20 bytes are the header plus the INFO tag and length. Example: infoLength 100 puts the
    // IDX! tag at 4096 + 120 = 4216.
    position = (juce::uint64) blockSize + 20 + infoLength;

    // The IDX! tag, the skipped word and the count take 12 bytes, which must lie inside the file.
    if (position + 12 > fileSize)
        CPT_THROW ("Invalid CPT File", Exception::formatError);

    readBytes (tag, 4);

    if (std::memcmp (tag, "IDX!", 4) != 0)
        CPT_THROW ("Invalid CPT File", Exception::formatError);

    readU32();
    const auto count = readU32();

    // Each record takes at least 22 bytes, so a count the remaining bytes cannot hold is refused
    // before reserve allocates for it. With 2200 bytes left, any count above 100 fails.
    if ((juce::uint64) count * minRecordSize > fileSize - position)
        CPT_THROW ("Invalid CPT File", Exception::formatError);

    entries.reserve (count);
    std::vector<char> nameBytes;

    for (juce::uint32 i = 0; i < count; ++i)
    {
        Entry e;
        // A flag of 1 marks a directory; every other value a file.
        e.isDirectory = readU16() == 1;

        const auto nameLength = readU32();

        // A name longer than the bytes left in the file is refused before the buffer is resized.
        if (nameLength > fileSize - position)
            CPT_THROW ("Invalid CPT File", Exception::formatError);

        nameBytes.resize ((size_t) nameLength);
        readBytes (nameBytes.data(), nameLength);

        // Each byte is one Latin-1 character; a 0 byte ends the name early.
        std::vector<juce::juce_wchar> chars;
        // Room for every byte plus the terminator that CharPointer_UTF32 needs.
        chars.reserve (nameBytes.size() + 1);

        for (auto c : nameBytes)
        {
            if (c == 0)
                break;
            // The cast to uint8 comes first so bytes above 127 become code points 128..255 instead
            // of negative values.
            chars.push_back ((juce::juce_wchar) (juce::uint8) c);
        }

        chars.push_back (0);
        e.name = juce::String (juce::CharPointer_UTF32 (chars.data()));

        const auto entryOffset = readU32();
        const auto entrySize = readU32();
        e.offset = entryOffset;
        e.id = (juce::int32) readU32();
        e.parentId = (juce::int32) readU32();

        // The sum is taken in 64 bits so offset plus size cannot wrap; the size must also fit the
        // int32 field of Entry.
        if (entrySize > (juce::uint32) std::numeric_limits<juce::int32>::max()
            || (juce::uint64) entryOffset + entrySize > fileSize)
            CPT_THROW ("Invalid CPT File", Exception::formatError);

        e.size = (juce::int32) entrySize;
        entries.push_back (std::move (e));
    }
}

// Copies numBytes from position onward, refilling the cache whenever position enters another
// block, and advances position. Each refill needs a full 4096-byte block, so touching a shorter
// final block throws shortBlock. Example: position 4100 and 8 bytes use block 1 at offset 4 and
// copy all 8 in one pass.
void CPTFile::readBytes (void* dest, juce::uint64 numBytes)
{
    auto* out = static_cast<juce::uint8*> (dest);

    while (numBytes > 0)
    {
        const auto blockIndex = (juce::int64) (position / blockSize);

        if (blockIndex != cachedBlock)
        {
            // The nonzero fseeko result becomes the exception code.
            if (auto result = fseeko (handle, (off_t) (blockIndex * blockSize), SEEK_SET); result != 0)
                CPT_THROW ("Couldn't seek to offset in CPT2 archive", result);

            if (std::fread (block.data(), 1, (size_t) blockSize, handle) != (size_t) blockSize)
                CPT_THROW ("Unequal block size, data invalid", Exception::shortBlock);

            if (enciphered && blockIndex > 0)
                CPTCipher::decipher (block.data(), (size_t) blockSize, key);

            cachedBlock = blockIndex;
        }

        const auto within = position % blockSize;
        // Never copies past the end of the cached block; the loop continues in the next one.
        const auto n = juce::jmin (numBytes, (juce::uint64) blockSize - within);
        std::memcpy (out, block.data() + within, (size_t) n);
        out += n;
        numBytes -= n;
        position += n;
    }
}

// Archive integers are little-endian, unlike Input's big-endian readers.
juce::uint32 CPTFile::readU32()
{
    juce::uint8 b[4];
    readBytes (b, 4);
    return juce::ByteOrder::littleEndianInt (b);
}

juce::uint16 CPTFile::readU16()
{
    juce::uint8 b[2];
    readBytes (b, 2);
    return juce::ByteOrder::littleEndianShort (b);
}

//==============================================================================
const CPTFile::Entry* CPTFile::findEntry (const juce::String& name) const
{
    // Linear search; with duplicate names the first entry in index order wins.
    for (auto& e : entries)
        if (e.name == name)
            return &e;

    return nullptr;
}

bool CPTFile::isDirectory (const juce::String& name) const
{
    // True if any directory entry has the name, even when a file of that name comes first.
    for (auto& e : entries)
        if (e.isDirectory && e.name == name)
            return true;

    return false;
}

bool CPTFile::exists (const juce::String& name) const
{
    return findEntry (name) != nullptr;
}

// Appends to out without clearing it. Only the first directory with the name is listed, and its
// children are the entries whose parentId equals its id. An unknown name adds nothing.
void CPTFile::listDirectory (const juce::String& name, juce::StringArray& out) const
{
    for (auto& dir : entries)
    {
        if (dir.isDirectory && dir.name == name)
        {
            for (auto& e : entries)
                if (e.parentId == dir.id)
                    out.add (e.name);

            return;
        }
    }
}

// The stream opens the archive itself and throws Exception when it cannot; an unknown name gives
// null.
std::unique_ptr<Input> CPTFile::createInputStream (const juce::String& name) const
{
    if (auto* e = findEntry (name))
        return std::make_unique<CPTFileInput> (path, e->offset, e->size, key, enciphered);

    return {};
}

std::unique_ptr<CPTFileInput> CPTFile::openEntry (const juce::String& name) const
{
    auto* e = findEntry (name);

    // archiveFile was resolved against the working directory at construction.
    if (e == nullptr || ! archiveFile.existsAsFile())
        return {};

    return std::make_unique<CPTFileInput> (path, e->offset, e->size, key, enciphered);
}

juce::MemoryBlock CPTFile::loadEntry (const juce::String& name) const
{
    juce::MemoryBlock result;

    if (auto in = openEntry (name))
    {
        // Reads never pass the entry's end, so they go straight into the block.
        const auto size = (size_t) in->getSize();
        result.setSize (size);
        size_t total = 0;

        while (total < size)
        {
            // Reads 256 bytes at a time; a 600-byte entry takes 256, 256 and 88.
            const auto wanted = (int) juce::jmin ((size_t) 256, size - total);
            const auto n = in->read (static_cast<char*> (result.getData()) + total, wanted);
            total += (size_t) n;

            // A short read ends the loop, and the final setSize trims the block to what was read.
            if (n < wanted)
                break;
        }

        result.setSize (total);
    }

    return result;
}

void CPTFile::getInfo (juce::StringArray& out) const
{
    std::ostringstream text;
    // version goes through default float formatting, so 1.0 prints as "1".
    text << "CPT Version: " << version << "\nSize: " << size << "\nInfoLen: " << infoLength << "\n";
    out.add (juce::String (text.str()));
    out.add (enciphered ? "Encrypted" : "Not Encrypted");

    for (auto& e : entries)
        out.add (e.name);
}

// Splits on "/" so only a whole ".." part is refused: "a/../b" fails while "a/..b" passes. An
// empty name fails too.
bool CPTFile::isSafeEntryName (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('/') || name.containsChar ('\\') || name.containsChar (':'))
        return false;

    for (auto& part : juce::StringArray::fromTokens (name, "/", {}))
        if (part == "..")
            return false;

    return true;
}

juce::File CPTFile::extractTo (const juce::String& name, const juce::File& folder, const juce::String& relativePath) const
{
    // Both the entry name and the relative path are checked, and isAChildOf below rejects any
    // target still outside folder.
    if (! isSafeEntryName (name) || ! isSafeEntryName (relativePath))
        return {};

    auto in = openEntry (name);

    if (in == nullptr)
        return {};

    const auto target = folder.getChildFile (relativePath);

    if (! target.isAChildOf (folder))
        return {};

    // An existing target is returned without being rewritten, so an entry is written to a given
    // target only once.
    if (target.existsAsFile())
        return target;

    if (! target.getParentDirectory().createDirectory())
        return {};

    // TemporaryFile deletes its file when it goes out of scope, so an early return leaves no
    // partial file.
    juce::TemporaryFile temp (target);

    {
        // Scoped so the stream is flushed and closed before replaceWithTemporary uses the file.
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (! out.openedOk())
            return {};

        char buffer[256];

        for (;;)
        {
            const auto n = in->read (buffer, (int) sizeof (buffer));

            if (! out.write (buffer, (size_t) n))
                return {};

            // A short chunk or an exhausted stream ends the copy. A 512-byte entry leaves the
            // stream exhausted after its second full chunk, so no third read is made.
            if (n < (int) sizeof (buffer) || in->isExhausted())
                break;
        }

        out.flush();

        if (out.getStatus().failed())
            return {};
    }

    // target is returned only when replaceWithTemporary reports success.
    return replaceWithTemporary (temp) ? target : juce::File();
}

juce::File CPTFile::extractToTempFile (const juce::String& name)
{
    // Entry stem: the name without the extension of its last part.
    const auto lastPart = name.fromLastOccurrenceOf ("/", false, false);
    // Example: "sounds/pad.wav" has last part "pad.wav" with its dot at 3, so 7 - 3 = 4 characters
    // are dropped and the target is "sounds/pad.corvane". "sounds/pad" keeps its whole name.
    const auto stem = lastPart.containsChar ('.')
                        ? name.dropLastCharacters (lastPart.length() - lastPart.lastIndexOfChar ('.'))
                        : name;

    const auto moduleStem = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileNameWithoutExtension();
    // Files go to a folder named after the running executable inside the system temporary folder.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (moduleStem);

    return extractTo (name, folder, stem + ".corvane");
}
} // namespace corvane::kvl
