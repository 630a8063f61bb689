#include "library/KvJuce_UPB_MDL_Manager.h"
#include "core/SafeXml.h"
#include "core/MessageThreadUndo.h"

#include "browser/KvJuce_UPB_CollectionFile.h"
#include "core/CompressedValueTree.h"
#include "core/ErrorChannel.h"
#include "core/RegularFile.h"
#include "core/Trash.h"
#include "core/UnreadableFileCopy.h"
#include "core/ValueTreeStreamCheck.h"
#include "library/KvJuce_UniversalPatchManager.h"

#include <algorithm>
#include <cstring>

namespace
{
const juce::Identifier selectedID { "selected" };
// On "MD_LIB": the factory folder's content and the banks the library was
// built from, with our own writes since (ContentFingerprint texts).
const juce::Identifier factoryContentID { "factoryContent" };
const juce::Identifier bankContentID { "bankContent" };
// On "MD_LIB": the directory list it was built from (an array of paths).
const juce::Identifier scannedFoldersID { "scannedFolders" };
const juce::Identifier nameID { "name" };
const juce::Identifier pathID { "path" };

/** Instances in one process read, merge and write the library file in turn. */
juce::CriticalSection& libraryFileLock()
{
    static juce::CriticalSection lock;
    return lock;
}

/** Tells one version of the library file from another (FNV-1a over its bytes). */
juce::uint64 stampOf (const juce::MemoryBlock& bytes)
{
    auto h = 0xcbf29ce484222325ull ^ (juce::uint64) bytes.getSize();
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());

    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }

    return h;
}

/** The library file's bytes and the tree they hold (invalid when missing or unreadable). */
/** The library file's bytes; its tree is parsed only when asked for, so a
    save finds the file unchanged without parsing it. */
struct StoredLibrary
{
    explicit StoredLibrary (const juce::File& file)
    {
        juce::String error;

        if (file.existsAsFile())
            corvane::readRegularFile (file, (juce::int64) corvane::maxTreeBytes, bytes, error);
    }

    juce::ValueTree tree() const
    {
        juce::MemoryInputStream in (bytes, false);
        return bytes.isEmpty() ? juce::ValueTree() : corvane::readCompressedValueTree (in);
    }

    juce::MemoryBlock bytes;
};

/** Walks a tree stream that has passed the stream check without building
    trees, so that a merge copies the entries it does not change as they are. */
struct StreamWalk
{
    const juce::uint8* data;
    size_t end, pos;

    bool has (size_t n) const noexcept { return n <= end - pos; }

    bool string (const char*& text, size_t& length) noexcept
    {
        for (auto p = pos; p < end; ++p)
        {
            if (data[p] == 0)
            {
                text = reinterpret_cast<const char*> (data + pos);
                length = p - pos;
                pos = p + 1;
                return true;
            }
        }

        return false;
    }

    // As juce::OutputStream::writeCompressedInt writes it.
    bool compressedInt (int& result) noexcept
    {
        if (! has (1))
            return false;

        const auto sizeByte = data[pos++];
        const auto n = (size_t) (sizeByte & 0x7f);

        if (n > 4 || ! has (n))
            return false;

        juce::uint32 value = 0;

        for (size_t i = 0; i < n; ++i)
            value |= (juce::uint32) data[pos + i] << (8 * i);

        pos += n;
        result = (sizeByte & 0x80) != 0 ? -(int) value : (int) value;
        return true;
    }

    /** One tree; name, when given, gets its "name" property as text. */
    bool tree (juce::String* name, int depth)
    {
        const char* text = nullptr;
        size_t length = 0;
        int numProperties = 0, numChildren = 0;

        if (depth > corvane::maxTreeDepth || ! string (text, length) || length == 0 || ! compressedInt (numProperties) || numProperties < 0)
            return false;

        for (int i = 0; i < numProperties; ++i)
        {
            int numBytes = 0;

            if (! string (text, length))
                return false;

            const auto start = pos;

            if (! compressedInt (numBytes) || numBytes < 0 || ! has ((size_t) numBytes))
                return false;

            pos += (size_t) numBytes;

            if (name != nullptr && length == 4 && std::memcmp (text, "name", 4) == 0)
            {
                juce::MemoryInputStream in (data + start, pos - start, false);
                *name = juce::var::readFromStream (in).toString();
            }
        }

        if (! compressedInt (numChildren) || numChildren < 0)
            return false;

        for (int i = 0; i < numChildren; ++i)
            if (! tree (nullptr, depth + 1))
                return false;

        return true;
    }
};

/** A stored entry's bytes with these properties taken from ours (removed
    where ours lacks them), the rest as they are: the tree merge's property
    change without reading the entry. False when that name is another file's
    now (the entry stays as it is) or the bytes are no entry. */
bool mergeEntryProperties (const juce::uint8* data, size_t start, size_t length, const juce::ValueTree& mine,
                           const juce::Array<juce::Identifier>& properties, juce::MemoryOutputStream& out)
{
    StreamWalk walk { data, start + length, start };
    const char* text = nullptr;
    size_t textLength = 0;
    int numProperties = 0;

    if (! walk.string (text, textLength) || ! walk.compressedInt (numProperties) || numProperties < 0)
        return false;

    const auto typeBytes = textLength + 1;
    const auto isChanged = [&properties] (const char* name, size_t n)
    {
        for (const auto& property : properties)
            if (const auto p = property.getCharPointer(); std::strncmp (name, p, n) == 0 && p[n] == 0)
                return true;

        return false;
    };

    juce::MemoryOutputStream props;
    juce::Array<juce::Identifier> written;
    int count = 0;
    juce::var storedPath;

    for (int i = 0; i < numProperties; ++i)
    {
        const auto nameStart = walk.pos;
        int numBytes = 0;

        if (! walk.string (text, textLength))
            return false;

        const auto valueStart = walk.pos;

        if (! walk.compressedInt (numBytes) || numBytes < 0 || ! walk.has ((size_t) numBytes))
            return false;

        walk.pos += (size_t) numBytes;

        if (textLength == 4 && std::memcmp (text, "path", 4) == 0)
        {
            juce::MemoryInputStream in (data + valueStart, walk.pos - valueStart, false);
            storedPath = juce::var::readFromStream (in);
        }

        if (! isChanged (text, textLength))
        {
            props.write (data + nameStart, walk.pos - nameStart);
            ++count;
            continue;
        }

        const juce::Identifier property (juce::String::fromUTF8 (text, (int) textLength));
        written.add (property);

        if (mine.hasProperty (property))
        {
            props.writeString (property.toString());
            mine[property].writeToStream (props);
            ++count;
        }
    }

    if (storedPath != mine[pathID] && ! properties.contains (pathID))
        return false;

    // The properties it lacked go last, as setProperty puts them.
    for (const auto& property : properties)
    {
        if (property != selectedID && ! written.contains (property) && mine.hasProperty (property))
        {
            props.writeString (property.toString());
            mine[property].writeToStream (props);
            ++count;
        }
    }

    out.write (data + start, typeBytes);
    out.writeCompressedInt (count);
    out.write (props.getData(), props.getDataSize());
    out.write (data + walk.pos, start + length - walk.pos); // its children as they are
    return true;
}

/** The tree stream inside a library file's bytes, when it is exactly one well-formed tree. */
bool unzipTreeStream (const juce::MemoryBlock& compressed, juce::MemoryOutputStream& stream)
{
    juce::MemoryInputStream in (compressed, false);
    juce::GZIPDecompressorInputStream unzipped (in);
    juce::HeapBlock<char> chunk (65536);

    for (;;)
    {
        const auto n = unzipped.read (chunk.get(), 65536);

        if (n <= 0)
            break;

        if (stream.getDataSize() + (size_t) n > corvane::maxTreeBytes)
            return false;

        stream.write (chunk.get(), (size_t) n);
    }

    return stream.getDataSize() > 0
        && corvane::ValueTreeStreamCheck (static_cast<const juce::uint8*> (stream.getData()), stream.getDataSize(), corvane::maxTreeDepth).isOneTree();
}

/** A property change of ours on an entry the file has lost (another instance
    deleted it meanwhile) comes back only with its file. */
bool hasOwnFile (const juce::ValueTree& entry)
{
    const auto path = entry[pathID].toString();
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

/** JUCE's comparison hands memcmp the null data of an empty block. */
bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

/** A folder a scan can read now: a share not mounted yet, or one we may not
    read, is not scanned and must not count as scanned. */
bool canReadFolder (const juce::File& folder)
{
    return folder != juce::File() && folder.isDirectory() && folder.hasReadAccess();
}

/** The directory list as scanned: a folder that was not read has an empty
    path in its place, so that it is scanned once it is back. */
juce::var folderRecord (const juce::Array<juce::File>& folders, const std::function<bool (int)>& wasRead)
{
    juce::Array<juce::var> paths;

    for (int i = 0; i < folders.size(); ++i)
        paths.add (folders[i] == juce::File() || wasRead (i) ? folders[i].getFullPathName() : juce::String());

    return paths;
}

juce::ValueTree firstEntryNamed (const juce::ValueTree& library, const juce::var& name)
{
    for (const auto& entry : library)
        if (entry[nameID] == name)
            return entry;

    return {};
}

juce::String factoryFileLine (const juce::File& factoryFolder, const juce::File& file, juce::int64 size, juce::Time modified)
{
    return file.getRelativePathFrom (factoryFolder) + "|" + juce::String (size) + "|" + juce::String (modified.toMilliseconds());
}

juce::File factoryFolderOf (const juce::Array<juce::File>* folders)
{
    return folders != nullptr && ! folders->isEmpty() ? folders->getFirst() : juce::File();
}

} // namespace

KvJuce_UPB_MDL_Manager::KvJuce_UPB_MDL_Manager (juce::File file, juce::UndoManager* undo)
    : undoManager (undo), libraryFile (std::move (file))
{
    library.addListener (this);
}

KvJuce_UPB_MDL_Manager::~KvJuce_UPB_MDL_Manager()
{
    library.removeListener (this);
}

void KvJuce_UPB_MDL_Manager::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void KvJuce_UPB_MDL_Manager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void KvJuce_UPB_MDL_Manager::report (const juce::String& message) const
{
    if (errors != nullptr)
        errors->report (message);
}

//==============================================================================
bool KvJuce_UPB_MDL_Manager::loadLibrary()
{
    {
        const juce::ScopedValueSetter<int> notOurs (replacing, replacing + 1);
        library.removeAllChildren (nullptr);
    }

    selectedEntry = {};
    // Whatever the file holds now, this library is not it: a save writes it whole.
    forgetOwnChanges();
    wholeLibraryChanged = true;

    if (! libraryFile.existsAsFile())
        return false;

    const StoredLibrary stored (libraryFile);
    const auto storedTree = stored.tree();

    if (! storedTree.hasType ("MD_LIB"))
    {
        const auto copy = corvane::keepUnreadableCopy (libraryFile);
        report ("The patch library \"" + libraryFile.getFullPathName() + "\" could not be read"
                + (copy != juce::File() ? "; a copy was kept as \"" + copy.getFullPathName() + "\"." : juce::String ("."))
                + " Refresh the library to rebuild it.");
        return false;
    }

    adopt (storedTree, stampOf (stored.bytes));

    int dropped = 0;

    for (const auto& entry : storedTree)
    {
        const auto path = entry[pathID].toString();

        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        {
            library.removeChild (firstEntryNamed (library, entry[nameID]), nullptr);
            ++dropped;
        }
    }

    if (dropped > 0)
        saveLibrary();

    return true;
}

void KvJuce_UPB_MDL_Manager::adopt (const juce::ValueTree& stored, juce::uint64 stamp)
{
    {
        const juce::ScopedValueSetter<int> notOurs (replacing, replacing + 1);
        library.removeAllChildren (nullptr);
        library.copyPropertiesAndChildrenFrom (stored, nullptr);

        for (auto entry : library)
            entry.removeProperty (selectedID, nullptr);
    }

    forgetOwnChanges();
    wholeLibraryChanged = false;
    fileHasOthersChanges = false;
    haveStamp = true;
    fileStamp = stamp;
}

void KvJuce_UPB_MDL_Manager::forgetOwnChanges()
{
    changedEntries.clear();
    changedProperties.clear();
    factoryChange = {};
}

bool KvJuce_UPB_MDL_Manager::saveLibrary()
{
    const juce::ScopedLock guard (libraryFileLock());
    juce::MemoryBlock bytes;
    bool merged = false;

    // Another instance may have written the file since this one read or
    // wrote it: its changes stay, and ours go over them.
    if (! wholeLibraryChanged && haveStamp)
    {
        const StoredLibrary stored (libraryFile);

        if (fileHasOthersChanges || stampOf (stored.bytes) != fileStamp)
            merged = mergeOwnChanges (stored.bytes, bytes);
    }

    // A file that holds no library this reads is replaced by ours.
    if (! merged)
        bytes = corvane::compressValueTree (copyForSaving());

    if (! corvane::saveCompressedData (bytes, libraryFile))
    {
        // Our changes stay noted for the next save.
        report ("The patch library could not be saved to \"" + libraryFile.getFullPathName() + "\".");
        return false;
    }

    forgetOwnChanges();
    wholeLibraryChanged = false;
    // Merged, the file holds what this library lacks: every later save merges too.
    fileHasOthersChanges = merged;
    haveStamp = true;
    fileStamp = stampOf (bytes);
    return true;
}

void KvJuce_UPB_MDL_Manager::mergeOwnRecord (juce::ValueTree& stored) const
{
    for (const auto& property : changedProperties)
    {
        if (library.hasProperty (property))
            stored.setProperty (property, library[property], nullptr);
        else
            stored.removeProperty (property, nullptr);
    }

    // Our own writes into the factory folder, added to theirs.
    ContentFingerprint recorded;

    if (! factoryChange.isEmpty() && ContentFingerprint::parse (stored[factoryContentID].toString(), recorded))
    {
        recorded.apply (factoryChange);
        stored.setProperty (factoryContentID, recorded.toString(), nullptr);
    }
}

bool KvJuce_UPB_MDL_Manager::mergeOwnChanges (const juce::MemoryBlock& storedFile, juce::MemoryBlock& mergedFile) const
{
    // As applyChanges (stored tree, library, changedEntries, hasOwnFile) with
    // the record merged too, on the stream: only the entries this library
    // changed are read, so a merge costs about what writing the library does.
    juce::MemoryOutputStream stream;

    if (! unzipTreeStream (storedFile, stream))
        return false;

    const auto* data = static_cast<const juce::uint8*> (stream.getData());
    juce::MemoryInputStream in (stream.getData(), stream.getDataSize(), false);

    if (in.readString() != "MD_LIB")
        return false;

    juce::ValueTree record ("MD_LIB");

    for (int i = in.readCompressedInt(); --i >= 0;)
    {
        const auto name = in.readString();
        record.setProperty (name, juce::var::readFromStream (in), nullptr);
    }

    mergeOwnRecord (record);

    const auto numStored = in.readCompressedInt();
    StreamWalk walk { data, stream.getDataSize(), (size_t) in.getPosition() };

    std::unordered_map<juce::String, juce::ValueTree> own;
    own.reserve (changedEntries.size());

    for (const auto& entry : library)
        if (auto name = entry[nameID].toString(); changedEntries.find (name) != changedEntries.end())
            own.emplace (std::move (name), entry);

    const auto copyOf = [] (const juce::ValueTree& entry)
    {
        auto copy = entry.createCopy();
        copy.removeProperty (selectedID, nullptr);
        return copy;
    };

    // Each stored entry as it is (its bytes), or what it becomes.
    struct Piece
    {
        size_t start = 0, length = 0;
        juce::ValueTree entry;
        juce::MemoryBlock merged;
    };

    std::vector<Piece> pieces;
    pieces.reserve ((size_t) juce::jmax (0, numStored) + changedEntries.size());
    std::unordered_map<juce::String, bool> met;

    for (int i = 0; i < numStored; ++i)
    {
        Piece piece { walk.pos, 0, {} };
        juce::String name;

        if (! walk.tree (&name, 1))
            return false;

        piece.length = walk.pos - piece.start;
        const auto change = changedEntries.find (name);

        // Only the first entry of a name is the entry of that name.
        if (change == changedEntries.end() || ! met.emplace (name, true).second)
        {
            pieces.push_back (piece);
            continue;
        }

        const auto mine = own.find (name);

        if (mine == own.end())
        {
            if (! change->second.whole)
                pieces.push_back (piece); // removed only if we removed it
            continue;
        }

        if (change->second.whole)
        {
            piece.entry = copyOf (mine->second); // in its place: a replaced entry keeps its row
            pieces.push_back (piece);
            continue;
        }

        // Unless that name is another file's now: what changed was the file we listed.
        juce::MemoryOutputStream merged;

        if (mergeEntryProperties (data, piece.start, piece.length, mine->second, change->second.properties, merged))
            piece.merged = merged.getMemoryBlock();

        pieces.push_back (std::move (piece));
    }

    if (walk.pos != walk.end)
        return false;

    // What the file lacks: added by us, or changed by us and still there.
    for (const auto& [name, change] : changedEntries)
        if (const auto mine = own.find (name); mine != own.end() && met.find (name) == met.end()
                                                 && (change.whole || hasOwnFile (mine->second)))
            pieces.push_back ({ 0, 0, copyOf (mine->second) });

    juce::MemoryOutputStream out;

    {
        juce::GZIPCompressorOutputStream zipped (out);
        zipped.writeString ("MD_LIB");
        zipped.writeCompressedInt (record.getNumProperties());

        for (int i = 0; i < record.getNumProperties(); ++i)
        {
            zipped.writeString (record.getPropertyName (i).toString());
            record[record.getPropertyName (i)].writeToStream (zipped);
        }

        zipped.writeCompressedInt ((int) pieces.size());

        for (const auto& piece : pieces)
        {
            if (piece.entry.isValid())
                piece.entry.writeToStream (zipped);
            else if (! piece.merged.isEmpty())
                zipped.write (piece.merged.getData(), piece.merged.getSize());
            else
                zipped.write (data + piece.start, piece.length);
        }

        zipped.flush();
    }

    mergedFile = out.getMemoryBlock();
    return true;
}

void KvJuce_UPB_MDL_Manager::applyChanges (juce::ValueTree& target, const juce::ValueTree& source, const EntryChanges& changes,
                                           const std::function<bool (const juce::ValueTree&)>& addMissing)
{
    if (changes.empty())
        return;

    // The changed entries by name, the first entry of a name as everywhere else.
    const auto index = [&changes] (const juce::ValueTree& tree)
    {
        std::unordered_map<juce::String, juce::ValueTree> byName;
        byName.reserve (changes.size());

        for (const auto& entry : tree)
        {
            auto name = entry[nameID].toString();

            if (changes.find (name) != changes.end())
                byName.emplace (std::move (name), entry);
        }

        return byName;
    };

    const auto targetEntries = index (target);
    const auto sourceEntries = index (source);
    std::unordered_map<juce::String, bool> removed;

    const auto copyOf = [] (const juce::ValueTree& entry)
    {
        auto copy = entry.createCopy();
        copy.removeProperty (selectedID, nullptr);
        return copy;
    };

    for (const auto& [name, change] : changes)
    {
        const auto own = sourceEntries.find (name);
        const auto theirs = targetEntries.find (name);
        const bool haveOwn = own != sourceEntries.end(), haveTheirs = theirs != targetEntries.end();

        if (! change.whole && haveOwn && haveTheirs)
        {
            // That name is another file's now: what changed was the file we listed.
            if (own->second[pathID] != theirs->second[pathID] && ! change.properties.contains (pathID))
                continue;

            auto entry = theirs->second;

            for (const auto& property : change.properties)
            {
                if (property == selectedID)
                    continue;

                if (own->second.hasProperty (property))
                    entry.setProperty (property, own->second[property], nullptr);
                else
                    entry.removeProperty (property, nullptr);
            }
        }
        else if (haveOwn)
        {
            if (haveTheirs)
            {
                // In its place: a replaced entry keeps its row.
                auto entry = theirs->second;
                entry.copyPropertiesAndChildrenFrom (copyOf (own->second), nullptr);
            }
            else if (change.whole || (addMissing != nullptr && addMissing (own->second)))
            {
                target.appendChild (copyOf (own->second), nullptr);
            }
        }
        else if (haveTheirs && change.whole)
        {
            removed.emplace (name, true);
        }
    }

    if (removed.empty())
        return;

    // One pass, from the end: each removal moves only what follows it.
    for (int i = target.getNumChildren(); --i >= 0;)
    {
        const auto name = target.getChild (i)[nameID].toString();

        if (const auto found = removed.find (name); found != removed.end() && targetEntries.at (name) == target.getChild (i))
            target.removeChild (i, nullptr);
    }
}

KvJuce_UPB_MDL_Manager::EntryChanges KvJuce_UPB_MDL_Manager::findChanges (const juce::ValueTree& before, const juce::ValueTree& after)
{
    std::unordered_map<juce::String, juce::ValueTree> earlier;
    earlier.reserve ((size_t) before.getNumChildren());

    for (const auto& entry : before)
        earlier.emplace (entry[nameID].toString(), entry);

    EntryChanges changes;
    std::unordered_map<juce::String, bool> seen;

    for (const auto& entry : after)
    {
        const auto name = entry[nameID].toString();

        if (! seen.emplace (name, true).second)
            continue;

        const auto found = earlier.find (name);

        if (found == earlier.end())
        {
            changes[name].whole = true;
            continue;
        }

        const auto& old = found->second;
        EntryChange change;

        for (int i = 0; i < entry.getNumProperties(); ++i)
        {
            const auto property = entry.getPropertyName (i);

            if (! old.hasProperty (property) || old[property] != entry[property])
                change.properties.add (property);
        }

        for (int i = 0; i < old.getNumProperties(); ++i)
            if (! entry.hasProperty (old.getPropertyName (i)))
                change.properties.add (old.getPropertyName (i));

        if (! change.properties.isEmpty())
            changes[name] = std::move (change);
    }

    for (const auto& [name, entry] : earlier)
        if (seen.find (name) == seen.end())
            changes[name].whole = true;

    return changes;
}

juce::ValueTree KvJuce_UPB_MDL_Manager::copyForSaving() const
{
    auto copy = library.createCopy();

    for (auto entry : copy)
        entry.removeProperty (selectedID, nullptr);

    return copy;
}

//==============================================================================
void KvJuce_UPB_MDL_Manager::selectPatch (const juce::String& name, bool notify)
{
    auto* undo = corvane::undoOnThisThread (undoManager);

    if (undo != nullptr)
        undo->beginNewTransaction();

    for (auto entry : library)
        if (entry[selectedID].isBool() && (bool) entry[selectedID])
            entry.setProperty (selectedID, false, undo);

    auto entry = firstEntryNamed (library, name);

    if (! entry.isValid())
    {
        selectedEntry = {};
        return;
    }

    const juce::ScopedValueSetter<bool> quiet (selectingQuietly, ! notify);
    entry.setProperty (selectedID, true, undo);

    if (! notify)
        selectedEntry = entry;
}

void KvJuce_UPB_MDL_Manager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    if (replacing == 0 && parent == library)
        changedEntries[child[nameID].toString()].whole = true;
}

void KvJuce_UPB_MDL_Manager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (replacing == 0 && parent == library)
        changedEntries[child[nameID].toString()].whole = true;
}

void KvJuce_UPB_MDL_Manager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Every change of an entry or of the library's own record is one a save
    // puts over what other instances wrote; the selection is no change.
    if (replacing == 0)
    {
        if (tree == library && property != factoryContentID)
            changedProperties.addIfNotAlreadyThere (property);
        else if (tree.getParent() == library && property != selectedID)
        {
            // Only what changed goes over another instance's copy of the entry.
            auto& change = changedEntries[tree[nameID].toString()];

            if (! change.whole)
                change.properties.addIfNotAlreadyThere (property);
        }
    }

    // Only the selection flag of an entry selects it: a favourite, a renamed
    // collection or any other value that happens to read as true must not load
    // a patch.
    if (selectingQuietly || property != selectedID || tree.getParent() != library)
        return;

    const auto& value = tree[property];

    if (! ((value.isBool() || value.isInt() || value.isInt64()) && (bool) value))
        return;

    selectedEntry = tree;
    listeners.call ([&tree] (Listener& l) { l.patchSelected (tree); });
}

//==============================================================================
void KvJuce_UPB_MDL_Manager::addPatchFile (const juce::File& file)
{
    auto xml = corvane::parseXmlFile (file);

    if (xml == nullptr || KvJuce_UniversalPatchManager::findPatchProblem (*xml).isNotEmpty())
        return;

    const auto patch = corvane::xmlToTree (*xml);

    if (! patch.getChildWithName ("metadata").isValid())
        return;

    auto entry = makeEntry (patch, file.getFullPathName());
    replaceEntry (entry);
    selectPatch (entry[nameID].toString(), true);
}

void KvJuce_UPB_MDL_Manager::replaceEntry (juce::ValueTree entry)
{
    if (auto* undo = corvane::undoOnThisThread (undoManager))
        undo->clearUndoHistory();

    library.removeChild (firstEntryNamed (library, entry[nameID]), nullptr);
    library.appendChild (entry, nullptr);
    listeners.call ([&entry] (Listener& l) { l.entryChanged (entry); });
}

void KvJuce_UPB_MDL_Manager::setEntryProperty (juce::ValueTree entry, const juce::Identifier& property, const juce::var& value)
{
    entry.setProperty (property, value, nullptr);

    // Unchanged values tell no listener: the write is noted here.
    if (replacing == 0 && entry.getParent() == library && property != selectedID)
    {
        auto& change = changedEntries[entry[nameID].toString()];

        if (! change.whole)
            change.properties.addIfNotAlreadyThere (property);
    }
}

void KvJuce_UPB_MDL_Manager::notifyDeleted (juce::ValueTree entry)
{
    listeners.call ([&entry] (Listener& l) { l.patchesDeleted (entry); });
}

void KvJuce_UPB_MDL_Manager::deletePatch (const juce::String& name)
{
    if (auto* undo = corvane::undoOnThisThread (undoManager))
        undo->clearUndoHistory();

    auto entry = firstEntryNamed (library, name);

    if (! entry.isValid())
        return;

    const juce::File file (entry[pathID].toString());

    if (! juce::File::isAbsolutePath (file.getFullPathName()) || ! file.existsAsFile())
        return;

    if (! trashOwnFile (file))
    {
        report ("The patch \"" + name + "\" could not be moved to the recycle bin.");
        return;
    }

    library.removeChild (entry, nullptr);
    notifyDeleted (entry);
}

void KvJuce_UPB_MDL_Manager::deletePatches (const juce::StringArray& names, bool notify)
{
    if (auto* undo = corvane::undoOnThisThread (undoManager))
        undo->clearUndoHistory();

    juce::ValueTree lastRemoved;

    for (const auto& name : names)
    {
        auto entry = firstEntryNamed (library, name);

        if (! entry.isValid())
            continue;

        const juce::File file (entry[pathID].toString());

        if (! file.existsAsFile())
            continue;

        if (! trashOwnFile (file))
        {
            report ("The patch \"" + name + "\" could not be moved to the recycle bin.");
            continue;
        }

        library.removeChild (entry, nullptr);
        lastRemoved = entry;
    }

    if (notify && ! names.isEmpty())
        notifyDeleted (lastRemoved);
}

void KvJuce_UPB_MDL_Manager::trashInvalidFiles (const std::vector<juce::String>& shown)
{
    const auto recorded = library[factoryContentID];

    for (const auto& path : invalidList)
        if (std::find (shown.begin(), shown.end(), path) != shown.end()
            && juce::File::isAbsolutePath (path) && ! trashOwnFile (juce::File (path)))
            report ("\"" + path + "\" could not be moved to the recycle bin.");

    // No entry changes, so nothing else would save the library for this.
    if (library[factoryContentID] != recorded)
        saveLibrary();
}

bool KvJuce_UPB_MDL_Manager::trashOwnFile (const juce::File& file)
{
    const auto before = describeFactoryFile (file);

    if (! corvane::moveFileToTrash (file))
        return false;

    recordOwnWrite (before, file);
    return true;
}

bool KvJuce_UPB_MDL_Manager::nameExists (const juce::ValueTree& tree) const
{
    return firstEntryNamed (library, tree[nameID]).isValid();
}

bool KvJuce_UPB_MDL_Manager::nameExists (const juce::String& name) const
{
    return firstEntryNamed (library, name).isValid();
}

//==============================================================================
juce::ValueTree KvJuce_UPB_MDL_Manager::makeEntry (const juce::ValueTree& patch, const juce::String& path)
{
    const auto metadata = patch.getChildWithName ("metadata");
    juce::ValueTree entry ("Patch");
    entry.copyPropertiesAndChildrenFrom (metadata, nullptr);
    entry.setProperty (pathID, path, nullptr);
    splitTags (entry, metadata["timbres"].toString(), "timbres");
    splitTags (entry, metadata["types"].toString(), "types");
    return entry;
}

void KvJuce_UPB_MDL_Manager::splitTags (juce::ValueTree& entry, const juce::String& tags, const juce::Identifier& key)
{
    auto parts = juce::StringArray::fromTokens (tags.trim(), ",", {});
    parts.trim();
    parts.removeEmptyStrings();

    for (int i = 0; i < parts.size(); ++i)
        entry.setProperty (key.toString() + juce::String (i), parts[i], nullptr);

    entry.removeProperty (key, nullptr);
}

bool KvJuce_UPB_MDL_Manager::isInvalidPatch (const juce::ValueTree& patch, const juce::File& file)
{
    if (! patch.isValid())
        return true;

    const auto metadata = patch.getChildWithName ("metadata");

    if (! metadata.isValid() || ! patch.getChildWithName ("parameter_data").isValid())
        return true;

    for (auto* key : { "name", "author", "collection", "notes", "category", "favourite", "instrument", "types", "timbres" })
        if (! metadata.hasProperty (key))
            return true;

    if (metadata["collection"].toString().isEmpty())
        return true;

    return file.getFullPathName().isNotEmpty() && ! file.existsAsFile();
}

juce::ValueTree KvJuce_UPB_MDL_Manager::loadValidPatch (const juce::File& file)
{
    auto xml = corvane::parseXmlFile (file);

    if (xml == nullptr)
        return {};

    const auto patch = corvane::xmlToTree (*xml);
    return isInvalidPatch (patch, file) || KvJuce_UniversalPatchManager::findPatchProblem (*xml).isNotEmpty() ? juce::ValueTree() : patch;
}

//==============================================================================
bool KvJuce_UPB_MDL_Manager::prepareRebuild (juce::Array<juce::File>&, const corvane::FolderWalk::ShouldStop&) { return true; }
bool KvJuce_UPB_MDL_Manager::acceptsPatch (const juce::ValueTree&)     { return true; }
juce::String KvJuce_UPB_MDL_Manager::getRebuildScanPattern() const     { return patchFileWildcard; }
ContentFingerprint KvJuce_UPB_MDL_Manager::describeBankContent() const { return {}; }

bool KvJuce_UPB_MDL_Manager::describeFactoryContent (const juce::Array<juce::File>& folders, const corvane::FolderWalk::ShouldStop& shouldStop,
                                                     ContentFingerprint& content) const
{
    const auto folder = factoryFolderOf (&folders);
    content = {};

    if (folder == juce::File() || ! folder.isDirectory())
    {
        content.add ("none");
        return true;
    }

    // The folder itself counts: a library built from another one is out of date.
    content.add ("folder|" + folder.getFullPathName());
    const auto pattern = getRebuildScanPattern();

    return corvane::FolderWalk::walk (folder, pattern.isNotEmpty() ? pattern : juce::String ("*.xml"), false, shouldStop,
                                      [&content, &folder] (const juce::DirectoryEntry& entry)
                                      {
                                          content.add (factoryFileLine (folder, entry.getFile(), entry.getFileSize(), entry.getModificationTime()));
                                      });
}

juce::String KvJuce_UPB_MDL_Manager::describeFactoryFile (const juce::File& factoryFolder, const juce::File& file)
{
    if (factoryFolder == juce::File() || ! file.isAChildOf (factoryFolder) || ! file.existsAsFile())
        return {};

    return factoryFileLine (factoryFolder, file, file.getSize(), file.getLastModificationTime());
}

juce::String KvJuce_UPB_MDL_Manager::describeFactoryFile (const juce::File& file) const
{
    return describeFactoryFile (factoryFolderOf (directoryList), file);
}

bool KvJuce_UPB_MDL_Manager::isOutOfDateWith (const juce::Array<juce::File>& folders) const
{
    ContentFingerprint factory;
    describeFactoryContent (folders, {}, factory);
    return library[factoryContentID].toString() != factory.toString()
        || library[bankContentID].toString() != describeBankContent().toString();
}

void KvJuce_UPB_MDL_Manager::recordOwnChange (const juce::String& before, const juce::String& after)
{
    ContentFingerprint recorded;

    // Nothing recorded, or a library already out of date: the next start rebuilds anyway.
    if (before == after || ! ContentFingerprint::parse (library[factoryContentID].toString(), recorded))
        return;

    if (before.isNotEmpty())
    {
        recorded.remove (before);
        factoryChange.remove (before);
    }

    if (after.isNotEmpty())
    {
        recorded.add (after);
        factoryChange.add (after);
    }

    library.setProperty (factoryContentID, recorded.toString(), nullptr);
}

void KvJuce_UPB_MDL_Manager::rebuild (KvJuce_TaskRun* run, juce::Array<juce::File>& folders,
                                      juce::Array<juce::File>& scanList, std::function<bool (juce::File)>& legacyFilter)
{
    // With a run, every step hears a stop between any two entries it reads:
    // the instance's end waits for one file, never for a whole folder.
    const corvane::FolderWalk::ShouldStop stop = [run] { return run != nullptr && run->threadShouldExit(); };
    ScanResult result;

    // What other instances write from now on goes over what this finds.
    {
        const juce::ScopedLock guard (libraryFileLock());
        result.fileBefore = StoredLibrary (libraryFile).bytes;
    }

    if (! prepareRebuild (folders, stop))
        return;

    // Taken before the scan: a file added meanwhile makes the next start scan again.
    ContentFingerprint factory;

    if (! describeFactoryContent (folders, stop, factory))
        return;

    result.library.setProperty (factoryContentID, factory.toString(), nullptr);
    result.library.setProperty (bankContentID, describeBankContent().toString(), nullptr);

    if (run != nullptr)
        run->progress = 0.0;

    // Every folder is listed first, so that the progress runs over exactly the
    // files that are read.
    const auto scanPattern = getRebuildScanPattern();
    std::vector<juce::Array<juce::File>> listings;
    std::vector<bool> read ((size_t) folders.size(), false);
    size_t total = 0;

    for (int i = 0; i < folders.size(); ++i)
    {
        const auto& folder = folders.getReference (i);

        if (! canReadFolder (folder) || scanPattern.isEmpty())
            continue;

        listings.emplace_back();

        if (! corvane::FolderWalk::listFiles (folder, scanPattern, false, stop, listings.back()))
            return;

        read[(size_t) i] = true;
        total += (size_t) listings.back().size();
    }

    result.library.setProperty (scannedFoldersID, folderRecord (folders, [&read] (int i) { return read[(size_t) i]; }), nullptr);

    size_t done = 0;

    for (const auto& listing : listings)
    {
        scanList = listing;

        for (const auto& file : listing)
        {
            if (run != nullptr)
            {
                // Part of a library is no library: what was there stays.
                if (run->threadShouldExit())
                    return;

                ++done;
                run->progress = juce::jlimit (0.0, 1.0, (double) done / (double) total);
            }

            scanFile (file, result, legacyFilter);
        }
    }

    if (run == nullptr)
    {
        // At once on the caller's thread, which expects the result when this
        // returns (the patch manager's constructor looks up the start patch
        // next); hosts build instances off the message thread too.
        publishAndSave (result);
        return;
    }

    auto found = std::make_shared<ScanResult> (std::move (result));
    run->deliver ([weakThis = juce::WeakReference<KvJuce_UPB_MDL_Manager> (this), found]
    {
        if (auto* self = weakThis.get())
            self->publishAndSave (*found);
    });
}

bool KvJuce_UPB_MDL_Manager::findUnscannedFolders (const juce::Array<juce::File>& folders, juce::Array<juce::File>& unscanned) const
{
    unscanned.clear();
    const auto* recorded = library[scannedFoldersID].getArray();

    // An earlier version's library: the factory folder has its own check.
    if (recorded == nullptr)
    {
        for (int i = 1; i < folders.size(); ++i)
            unscanned.add (folders[i]);

        return true;
    }

    if (recorded->size() > folders.size())
        return false;

    for (int i = 0; i < recorded->size(); ++i)
    {
        const auto path = (*recorded)[i].toString();

        // Not read when recorded (the folder was away): to scan once it is back.
        if (path.isEmpty())
        {
            if (folders[i] != juce::File())
                unscanned.add (folders[i]);

            continue;
        }

        if (path != folders[i].getFullPathName())
            return false;

        // Away now: its entries go with their files, and it is scanned again once back.
        if (i > 0 && ! canReadFolder (folders[i]))
            unscanned.add (folders[i]);
    }

    for (int i = recorded->size(); i < folders.size(); ++i)
        unscanned.add (folders[i]);

    return true;
}

void KvJuce_UPB_MDL_Manager::scanAddedFolders (const juce::Array<juce::File>& added, const juce::Array<juce::File>& folders,
                                               std::function<bool (juce::File)>& legacyFilter)
{
    ScanResult found;
    const auto scanPattern = getRebuildScanPattern();
    juce::Array<juce::File> read, unread;

    for (const auto& folder : added)
    {
        if (! canReadFolder (folder) || scanPattern.isEmpty())
        {
            unread.add (folder);
            continue;
        }

        juce::Array<juce::File> files;
        corvane::FolderWalk::listFiles (folder, scanPattern, false, {}, files);
        read.add (folder);

        for (const auto& file : files)
            scanFile (file, found, legacyFilter);
    }

    // Folders listed later come later: the names the library has stay its own.
    while (found.library.getNumChildren() > 0)
    {
        auto entry = found.library.getChild (0);
        found.library.removeChild (0, nullptr);

        if (nameExists (entry))
            duplicateList.push_back (entry[pathID].toString());
        else
            library.appendChild (entry, nullptr);
    }

    const auto append = [] (std::vector<juce::String>& into, const std::vector<juce::String>& from)
    {
        into.insert (into.end(), from.begin(), from.end());
    };

    append (invalidList, found.invalid);
    append (legacyList, found.legacy);
    append (duplicateList, found.duplicates);

    // Folders scanned before keep their record; of those scanned now, only
    // the ones read count.
    const auto* recorded = library[scannedFoldersID].getArray();
    library.setProperty (scannedFoldersID, folderRecord (folders, [&] (int i)
    {
        if (read.contains (folders[i]))
            return true;

        if (unread.contains (folders[i]))
            return false;

        return recorded == nullptr || i >= recorded->size() || (*recorded)[i].toString().isNotEmpty();
    }), nullptr);
    saveLibrary();
}

void KvJuce_UPB_MDL_Manager::addWrittenPatches (const std::vector<std::pair<juce::ValueTree, juce::File>>& written)
{
    bool added = false;
    std::unordered_map<juce::String, bool> taken;

    for (const auto& entry : library)
        taken.emplace (entry[nameID].toString(), true);

    for (const auto& [patch, file] : written)
    {
        const auto metadata = patch.getChildWithName ("metadata");

        if (! metadata.isValid() || taken.count (metadata[nameID].toString()) > 0 || ! acceptsPatch (patch))
            continue;

        replaceEntry (makeEntry (patch, file.getFullPathName()));
        taken.emplace (metadata[nameID].toString(), true);
        added = true;
    }

    if (added)
        saveLibrary();
}

void KvJuce_UPB_MDL_Manager::scanFile (const juce::File& file, ScanResult& result, std::function<bool (juce::File)>& legacyFilter)
{
    if (legacyFilter != nullptr && legacyFilter (file))
    {
        result.legacy.push_back (file.getFullPathName());
        return;
    }

    auto xml = corvane::parseXmlFile (file);

    if (xml == nullptr || ! xml->hasTagName ("patch"))
    {
        result.invalid.push_back (file.getFullPathName());
        return;
    }

    const auto patch = corvane::xmlToTree (*xml);
    const auto metadata = patch.getChildWithName ("metadata");

    if (! metadata.isValid())
        return;

    // Only what the loader takes: a file listed here must load when selected.
    if (isInvalidPatch (patch, file) || KvJuce_UniversalPatchManager::findPatchProblem (*xml).isNotEmpty())
        result.invalid.push_back (file.getFullPathName());
    else if (firstEntryNamed (result.library, metadata[nameID]).isValid())
        result.duplicates.push_back (file.getFullPathName());
    else if (acceptsPatch (patch))
        result.library.appendChild (makeEntry (patch, file.getFullPathName()), nullptr);
}

void KvJuce_UPB_MDL_Manager::publishAndSave (ScanResult& found)
{
    const juce::ScopedLock guard (libraryFileLock());
    const StoredLibrary now (libraryFile);

    // Another instance wrote the file while the scan ran (a save, a heart, a
    // rename): what it changed since the scan started goes over the scan's
    // result, which may have read those files before or not at all.
    if (! sameBytes (now.bytes, found.fileBefore))
    {
        if (const auto after = now.tree(); after.hasType ("MD_LIB"))
        {
            juce::MemoryInputStream in (found.fileBefore, false);
            auto before = found.fileBefore.isEmpty() ? juce::ValueTree() : corvane::readCompressedValueTree (in);

            if (! before.hasType ("MD_LIB"))
                before = juce::ValueTree ("MD_LIB");

            // An entry the scan did not find stays out unless it was written meanwhile.
            applyChanges (found.library, after, findChanges (before, after), {});
        }
    }

    publish (found);
    saveLibrary();
}

void KvJuce_UPB_MDL_Manager::publish (ScanResult& found)
{
    // A whole scan: the library the next save writes as it is.
    const juce::ScopedValueSetter<int> notOurs (replacing, replacing + 1);
    forgetOwnChanges();
    wholeLibraryChanged = true;

    library.removeAllChildren (nullptr);
    library.copyPropertiesFrom (found.library, nullptr);
    selectedEntry = {};

    while (found.library.getNumChildren() > 0)
    {
        auto entry = found.library.getChild (0);
        found.library.removeChild (0, nullptr);
        library.appendChild (entry, nullptr);
    }

    invalidList = std::move (found.invalid);
    legacyList = std::move (found.legacy);
    duplicateList = std::move (found.duplicates);
}

bool KvJuce_UPB_MDL_Manager::storedLibraryHasCollection (const juce::String& collectionName) const
{
    const juce::ScopedLock guard (libraryFileLock());
    const StoredLibrary stored (libraryFile);

    if (haveStamp && ! fileHasOthersChanges && stampOf (stored.bytes) == fileStamp)
        return false;

    for (const auto& entry : stored.tree())
        if (entry["collection"].toString() == collectionName)
            return true;

    return false;
}

//==============================================================================
KvJuce_UPB_MDL_Manager::ErrorFlag KvJuce_UPB_MDL_Manager::importCollection (const juce::File& file, int& imported,
                                                                            int& invalid, int& duplicates)
{
    return importCollectionTree (KvJuce_UPB_CollectionFile::read (file), imported, invalid, duplicates);
}

KvJuce_TaskRun::Work KvJuce_UPB_MDL_Manager::prepareImport (const juce::File&, std::shared_ptr<ImportOutcome>)
{
    return {};
}

KvJuce_UPB_MDL_Manager::ErrorFlag KvJuce_UPB_MDL_Manager::importCollectionData (const void* data, size_t size, int& imported,
                                                                                int& invalid, int& duplicates)
{
    return importCollectionTree (KvJuce_UPB_CollectionFile::readFromData (data, size), imported, invalid, duplicates);
}

KvJuce_UPB_MDL_Manager::ErrorFlag KvJuce_UPB_MDL_Manager::importCollectionTree (const juce::ValueTree& collection, int& imported,
                                                                                int& invalid, int& duplicates)
{
    if (! collection.hasType (KvJuce_UPB_CollectionFile::collectionType))
        return notACollection;

    if (collection["instrument"].toString() != KvJuce_UPB_CollectionFile::instrumentName)
        return wrongInstrument;

    const auto collectionName = collection["name"].toString();

    for (const auto& entry : library)
        if (entry["collection"].toString() == collectionName)
            return collectionExists;

    // Another instance may have imported it since this one read the library.
    if (storedLibraryHasCollection (collectionName))
        return collectionExists;

    const auto folder = directoryList != nullptr && directoryList->size() > 1 ? (*directoryList)[1] : juce::File();

    if (folder == juce::File() || ! folder.isDirectory())
        return noUserDirectory;

    juce::StringArray unnamed, unwritten;
    std::vector<std::pair<juce::ValueTree, juce::File>> written;

    for (const auto& child : collection)
    {
        if (! child.hasType ("patch") || isInvalidPatch (child, {}))
        {
            ++invalid;
            continue;
        }

        const auto metadata = child.getChildWithName ("metadata");
        const auto name = metadata[nameID].toString();

        // The name becomes a file name: it must stay one name inside the
        // user folder, whatever the collection says.
        const auto legalName = KvJuce_UniversalPatchManager::makeLegalPatchName (name);
        const auto file = KvJuce_UniversalPatchManager::getPatchFileFor (name, folder.getFullPathName());

        if (legalName.isEmpty() || file == juce::File())
        {
            unnamed.add (name.quoted());
            ++invalid;
            continue;
        }

        if (nameExists (metadata) || nameExists (legalName) || file.exists())
        {
            ++duplicates;
            continue;
        }

        auto patch = child.createCopy();
        patch.getChildWithName ("metadata").setProperty (nameID, legalName, nullptr);

        if (! KvJuce_UniversalPatchManager::writePatchFile (patch, file))
        {
            unwritten.add (legalName.quoted());
            continue;
        }

        written.emplace_back (patch, file);
        ++imported;
    }

    // In the library at once: nothing the user answers or closes later can
    // leave the files out of it (and a second import finds the collection).
    addWrittenPatches (written);

    if (! unnamed.isEmpty())
        report ("These patches of the collection " + collectionName.quoted() + " have names that cannot be file names and were not imported: "
                + unnamed.joinIntoString (", ") + ".");

    if (! unwritten.isEmpty())
        report ("These patches of the collection " + collectionName.quoted() + " could not be written into \""
                + folder.getFullPathName() + "\": " + unwritten.joinIntoString (", ") + ".");

    return noError;
}
