#include "browser/KvJuce_UPB_CollectionFile.h"

#include "core/CompressedValueTree.h"

namespace
{
/** Walks a tree stream as juce::ValueTree::readFromStream would read it and
    answers whether that read would take exactly these bytes. */
class TreeStreamCheck
{
public:
    TreeStreamCheck (const juce::uint8* bytes, size_t size) : data (bytes), end (size) {}

    bool isOneTree()
    {
        return tree (0) && pos == end;
    }

private:
    bool tree (int depth)
    {
        if (depth > KvJuce_UPB_CollectionFile::maxDepth)
            return false;

        size_t typeLength = 0;
        int numProperties = 0, numChildren = 0;

        // An empty type ends the reader early, leaving the rest unread.
        if (! string (typeLength) || typeLength == 0 || ! count (numProperties, 2))
            return false;

        for (int i = 0; i < numProperties; ++i)
        {
            size_t nameLength = 0;

            if (! string (nameLength) || nameLength == 0 || ! value (depth))
                return false;
        }

        if (! count (numChildren, 3))
            return false;

        for (int i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;

        return true;
    }

    bool value (int depth)
    {
        int numBytes = 0;

        if (! compressedInt (numBytes) || numBytes < 0)
            return false;

        if (numBytes == 0)
            return true;

        if (! has (1))
            return false;

        const auto marker = data[pos++];
        const auto rest = (size_t) numBytes - 1;

        switch (marker)
        {
            case 1:  return numBytes == 5 && skip (4);             // int
            case 2:
            case 3:  return numBytes == 1;                         // bool
            case 4:
            case 6:  return numBytes == 9 && skip (8);             // double, int64
            case 7:                                                // array
            {
                if (depth > KvJuce_UPB_CollectionFile::maxDepth)
                    return false;

                const auto start = pos;
                int numElements = 0;

                if (! count (numElements, 1))
                    return false;

                for (int i = 0; i < numElements; ++i)
                    if (! value (depth + 1))
                        return false;

                return pos - start == rest;
            }
            default: return skip (rest);                          // string, binary, other
        }
    }

    bool string (size_t& length)
    {
        for (auto p = pos; p < end; ++p)
        {
            if (data[p] == 0)
            {
                length = p - pos;
                pos = p + 1;
                return true;
            }
        }

        return false;
    }

    bool compressedInt (int& result)
    {
        if (! has (1))
            return false;

        const auto sizeByte = data[pos++];
        const int numBytes = sizeByte & 0x7f;
        juce::uint32 magnitude = 0;

        if (numBytes > 4 || ! has ((size_t) numBytes))
            return false;

        for (int i = 0; i < numBytes; ++i)
            magnitude |= (juce::uint32) data[pos++] << (8 * i);

        if (magnitude > 0x7fffffffu)
            return false;

        result = (sizeByte & 0x80) != 0 ? -(int) magnitude : (int) magnitude;
        return true;
    }

    /** A count of items that take at least minBytesEach. */
    bool count (int& result, size_t minBytesEach)
    {
        return compressedInt (result) && result >= 0 && (size_t) result <= (end - pos) / minBytesEach;
    }

    bool has (size_t n) const   { return n <= end - pos; }
    bool skip (size_t n)        { if (! has (n)) return false; pos += n; return true; }

    const juce::uint8* data;
    size_t end;
    size_t pos = 0;
};

juce::ValueTree readCollection (juce::InputStream& compressed)
{
    juce::GZIPDecompressorInputStream unzipped (compressed);
    juce::MemoryBlock bytes;
    juce::HeapBlock<char> chunk (65536);

    for (;;)
    {
        const auto n = unzipped.read (chunk.get(), 65536);

        if (n <= 0)
            break;

        if (bytes.getSize() + (size_t) n > KvJuce_UPB_CollectionFile::maxTreeBytes)
            return {};

        bytes.append (chunk.get(), (size_t) n);
    }

    const auto tree = KvJuce_UPB_CollectionFile::parseTree (bytes.getData(), bytes.getSize());
    return tree.hasType (KvJuce_UPB_CollectionFile::collectionType) ? tree : juce::ValueTree();
}
} // namespace

juce::ValueTree KvJuce_UPB_CollectionFile::create (const juce::String& name, const juce::Array<juce::File>& patchFiles)
{
    juce::ValueTree collection (collectionType);
    collection.setProperty ("name", name, nullptr);
    collection.setProperty ("instrument", instrumentName, nullptr);

    for (const auto& file : patchFiles)
        if (auto xml = juce::XmlDocument::parse (file))
            collection.appendChild (juce::ValueTree::fromXml (*xml), nullptr);

    return collection;
}

juce::Array<juce::File> KvJuce_UPB_CollectionFile::gatherPatchFiles (const juce::ValueTree& library, const juce::String& collection)
{
    juce::Array<juce::File> files;

    for (const auto& entry : library)
    {
        const auto path = entry["path"].toString();

        if (entry["collection"].toString() == collection && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            files.add (juce::File (path));
    }

    return files;
}

bool KvJuce_UPB_CollectionFile::exportCollection (const juce::ValueTree& library, const juce::String& collection, const juce::File& file)
{
    return write (create (nameForFile (file), gatherPatchFiles (library, collection)), file);
}

bool KvJuce_UPB_CollectionFile::write (const juce::ValueTree& collection, const juce::File& file)
{
    return collection.hasType (collectionType) && corvane::saveCompressedValueTree (collection, file);
}

juce::ValueTree KvJuce_UPB_CollectionFile::read (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);
    return in.openedOk() ? readCollection (in) : juce::ValueTree();
}

juce::ValueTree KvJuce_UPB_CollectionFile::readFromData (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    juce::MemoryInputStream in (data, size, false);
    return readCollection (in);
}

juce::ValueTree KvJuce_UPB_CollectionFile::parseTree (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || ! TreeStreamCheck (static_cast<const juce::uint8*> (data), size).isOneTree())
        return {};

    return juce::ValueTree::readFromData (data, size);
}

juce::String KvJuce_UPB_CollectionFile::nameForFile (const juce::File& file)
{
    const auto fileName = file.getFileName();
    return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
}
