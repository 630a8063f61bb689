/*
 * Builds a CPT2 archive in memory from a flat list of entries, then writes it out. addDirectory
 * and addFile append entries, and findDirectory lets them add any missing parent folders first, so
 * a parent's id is always smaller than its children's and 0 stands for the root. build works out
 * every file's offset before writing anything. It then writes a 4096-byte block 0 holding the
 * cipher flag and seed, a header with the info text and the index, and finally the file data,
 * which begins at the next 4096-byte boundary. write puts build's bytes into a temporary file
 * beside the target.
 */
#include "tools/CPTWriter.h"

#include "core/FileReplace.h"
#include "library/kvlCPTCipher.h"

namespace content
{
namespace
{
// JUCE streams write these little-endian, and the casts keep only the field's low bytes.
void putU16 (juce::MemoryOutputStream& out, int v) { out.writeShort ((short) v); }
void putU32 (juce::MemoryOutputStream& out, juce::uint32 v) { out.writeInt ((int) v); }

// Writes zero bytes until the position is a multiple of alignment; an aligned position or an
// alignment of 1 writes nothing.
void pad (juce::MemoryOutputStream& out, juce::int64 alignment)
{
    while (out.getPosition() % alignment != 0)
        out.writeByte (0);
}
} // namespace

// A linear search by full path over folder entries only, so a file entry with the same name never
// matches; -1 means absent.
int CPTWriter::findDirectory (const juce::String& path) const
{
    for (auto& e : entries)
        if (e.isDirectory && e.name == path)
            return e.id;

    return -1;
}

int CPTWriter::addDirectory (const juce::String& path)
{
    // An empty path is the root, id 0, which is never stored as an entry.
    if (path.isEmpty())
        return 0;

    if (auto id = findDirectory (path); id >= 0)
        return id;

    // The recursion adds "a", then "a/b", before "a/b/c", so every parent precedes its child in
    // the index.
    const auto parent = path.containsChar ('/') ? addDirectory (path.upToLastOccurrenceOf ("/", false, false)) : 0;

    Entry e;
    e.name = path;
    e.isDirectory = true;
    e.id = nextId++;
    e.parentId = parent;
    entries.push_back (std::move (e));
    return entries.back().id;
}

// A file is not looked up first, so adding the same path twice stores two entries.
void CPTWriter::addFile (const juce::String& path, juce::MemoryBlock data)
{
    Entry e;
    e.parentId = path.containsChar ('/') ? addDirectory (path.upToLastOccurrenceOf ("/", false, false)) : 0;
    e.name = path;
    e.id = nextId++;
    e.data = std::move (data);
    entries.push_back (std::move (e));
}

// Example: a 15-byte info text with a folder "a" and a 10-byte file "a/b" gives an index of 23 +
// 25 = 48 bytes, ending at 4096 + 20 + 15 + 12 + 48 = 4191. Data therefore starts at 8192;
// enciphered, "a/b" sits at 8192 and the archive is rounded up to 8208 bytes.
juce::MemoryBlock CPTWriter::build (bool enciphered, juce::uint32 seed) const
{
    constexpr int blockSize = 4096;
    // Plain archives pack files back to back; enciphered ones start each file on a cipher unit.
    const juce::int64 alignment = enciphered ? corvane::kvl::CPTCipher::unitSize : 1;

    // Names are stored one byte per character (Latin-1).
    auto nameBytes = [] (const juce::String& name)
    {
        juce::MemoryBlock b;
        for (auto c : name)
        {
            // Characters above 255 become '?'; the index stores this byte count, not the string's
            // length.
            const auto byte = (juce::uint8) (c < 256 ? c : '?');
            b.append (&byte, 1);
        }
        return b;
    };

    juce::int64 indexSize = 0;
    for (auto& e : entries)
        indexSize += 2 + 4 + (juce::int64) nameBytes (e.name).getSize() + 16;

    const auto infoBytes = info.toStdString();
    // The header is 20 bytes (magic, two 16-bit fields, total size, "INFO" and its length), then
    // the info text, then 12 bytes for "IDX!", a zero word and the entry count.
    const auto indexEnd = (juce::int64) blockSize + 20 + (juce::int64) infoBytes.size() + 12 + indexSize;
    auto dataPosition = (indexEnd + blockSize - 1) / blockSize * blockSize;

    std::vector<juce::uint32> offsets;
    for (auto& e : entries)
    {
        if (e.isDirectory)
        {
            // Folders store no data, so they get offset 0 and size 0.
            offsets.push_back (0);
            continue;
        }

        dataPosition = (dataPosition + alignment - 1) / alignment * alignment;
        offsets.push_back ((juce::uint32) dataPosition);
        dataPosition += (juce::int64) e.data.getSize();
    }

    // This is the length the header declares; the final pad below reproduces it.
    const auto totalSize = (dataPosition + alignment - 1) / alignment * alignment;

    juce::MemoryBlock result;
    juce::MemoryOutputStream out (result, false);

    // Block 0 stays plain, because a reader needs the flag and the seed before it can build the
    // key.
    out.writeByte (enciphered ? 1 : 0);
    putU32 (out, seed);
    pad (out, blockSize);

    putU32 (out, 0xF00B00FFu);
    putU16 (out, 1);
    putU16 (out, 0);
    putU32 (out, (juce::uint32) totalSize);
    out.write ("INFO", 4);
    putU32 (out, (juce::uint32) infoBytes.size());
    out.write (infoBytes.data(), infoBytes.size());
    out.write ("IDX!", 4);
    putU32 (out, 0);
    putU32 (out, (juce::uint32) entries.size());

    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto& e = entries[i];
        const auto name = nameBytes (e.name);
        putU16 (out, e.isDirectory ? 1 : 0);
        putU32 (out, (juce::uint32) name.getSize());
        out.write (name.getData(), name.getSize());
        putU32 (out, offsets[i]);
        putU32 (out, (juce::uint32) e.data.getSize());
        putU32 (out, (juce::uint32) e.id);
        putU32 (out, (juce::uint32) e.parentId);
    }

    pad (out, blockSize);

    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].isDirectory)
            continue;

        pad (out, alignment);
        // The index already holds offsets computed with the same rounding, so each file's data
        // must land exactly there.
        jassert (out.getPosition() == (juce::int64) offsets[i]);
        out.write (entries[i].data.getData(), entries[i].data.getSize());
    }

    pad (out, alignment);
    out.flush();
    // The stream may grow the block beyond what it wrote; trimming leaves exactly totalSize bytes.
    result.setSize (out.getDataSize());

    // Everything after block 0 is enciphered as 8-byte units counted from the
    // file's start; entries start on unit boundaries, so the reader's blocks
    // and its pages (counted from each entry) see the same units.
    if (enciphered)
        corvane::kvl::CPTCipher::encipher (static_cast<char*> (result.getData()) + blockSize,
                                           result.getSize() - (size_t) blockSize,
                                           corvane::kvl::CPTCipher::buildKey (seed));

    return result;
}

bool CPTWriter::write (const juce::File& file, bool enciphered, juce::uint32 seed) const
{
    // This also succeeds when the folder already exists.
    if (! file.getParentDirectory().createDirectory())
        return false;

    const auto bytes = build (enciphered, seed);
    // The temporary file lives beside file and is deleted when temp goes out of scope.
    juce::TemporaryFile temp (file);

    if (! temp.getFile().replaceWithData (bytes.getData(), bytes.getSize()))
        return false;

    return corvane::replaceWithTemporary (temp);
}
} // namespace content
