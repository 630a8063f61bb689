/*
 * Reads and writes ValueTrees kept as zlib-compressed streams. Loading reads the whole file under
 * a size cap and decompresses it in chunks, checking the running total against maxTreeBytes. It
 * then passes the bytes to parseValueTree, which deserialises only after ValueTreeStreamCheck
 * confirms exactly one tree within maxTreeDepth. Saving compresses into memory first, then writes
 * a temporary sibling under a process-wide lock and renames it over the target.
 */
#include "core/CompressedValueTree.h"

#include "core/FileReplace.h"
#include "core/RegularFile.h"
#include "core/ValueTreeStreamCheck.h"

namespace corvane
{
namespace
{
// A function-local static is built on first use, so the lock exists whatever order static objects
// are initialised in.
juce::CriticalSection& treeFileLock()
{
    static juce::CriticalSection lock;
    return lock;
}
} // namespace

juce::ValueTree loadCompressedValueTree (const juce::File& file)
{
    juce::MemoryBlock compressed;
    juce::String error;

    // The compressed file itself is held to maxTreeBytes as well; any failure here gives an
    // invalid tree.
    if (file == juce::File() || ! file.existsAsFile() || ! readRegularFile (file, (juce::int64) maxTreeBytes, compressed, error))
        return {};

    juce::MemoryInputStream in (compressed, false);
    return readCompressedValueTree (in);
}

juce::ValueTree readCompressedValueTree (juce::InputStream& compressed)
{
    juce::GZIPDecompressorInputStream unzipped (compressed);
    juce::MemoryBlock bytes;
    juce::HeapBlock<char> chunk (65536);

    for (;;)
    {
        const auto n = unzipped.read (chunk.get(), 65536);

        // A non-positive count ends the loop, so a stream that breaks off yields only the bytes
        // decoded so far, and parseValueTree must still accept them as one whole tree.
        if (n <= 0)
            break;

        // Checked before appending, so the buffer never passes the cap. With 100 bytes of room
        // left, a full 65536-byte chunk gives an invalid tree, not a truncated one.
        if (bytes.getSize() + (size_t) n > maxTreeBytes)
            return {};

        bytes.append (chunk.get(), (size_t) n);
    }

    return parseValueTree (bytes.getData(), bytes.getSize());
}

juce::ValueTree parseValueTree (const void* data, size_t size)
{
    if (data == nullptr || size == 0
        || ! ValueTreeStreamCheck (static_cast<const juce::uint8*> (data), size, maxTreeDepth).isOneTree())
        return {};

    return juce::ValueTree::readFromData (data, size);
}

juce::MemoryBlock compressValueTree (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;

    {
        // The compressor only finishes the zlib stream when it is destroyed, so out holds complete
        // bytes after this block closes.
        juce::GZIPCompressorOutputStream zipped (out);
        tree.writeToStream (zipped);
        zipped.flush();
    }

    return out.getMemoryBlock();
}

bool saveCompressedValueTree (const juce::ValueTree& tree, const juce::File& file)
{
    return file != juce::File() && saveCompressedData (compressValueTree (tree), file);
}

bool saveCompressedData (const juce::MemoryBlock& compressed, const juce::File& file)
{
    if (file == juce::File())
        return false;

    // The lock covers folder creation, writing and the rename, so two saves in this process never
    // interleave on one target.
    const juce::ScopedLock guard (treeFileLock());

    if (! file.getParentDirectory().createDirectory())
        return false;

    // TemporaryFile deletes its file when destroyed, so each early return below leaves no stray
    // temporary behind.
    juce::TemporaryFile temp (file);

    {
        // The inner scope closes the stream before the rename, so the file is no longer held open
        // when it is moved.
        juce::FileOutputStream out (temp.getFile(), 32768);

        if (! out.openedOk())
            return false;

        out.write (compressed.getData(), compressed.getSize());
        out.flush();

        // Checked after the flush, so a write that failed late still stops the rename and the old
        // file stays.
        if (out.getStatus().failed())
            return false;
    }

    return replaceWithTemporary (temp);
}
} // namespace corvane
