/*
 * Builds, writes and reads exported collection files, and answers questions about the library
 * tree's collection entries. Export runs gatherPatchFiles, then create, then write.
 * gatherPatchFiles collects the existing files of a collection's entries. create puts one parsed
 * patch tree per file under a root of collectionType carrying name and instrument, and write saves
 * that compressed. read loads a file under the size cap; readFromData decompresses it, and
 * readCollection keeps the tree only when its root has the collection type. The remaining helpers
 * walk the library tree, or a list of paths, and match each entry on its collection property.
 */
#include "browser/KvJuce_UPB_CollectionFile.h"

#include "browser/BrowserKeys.h"
#include "core/CompressedValueTree.h"
#include "core/ErrorChannel.h"
#include "core/RegularFile.h"
#include "core/SafeXml.h"

namespace
{
juce::ValueTree readCollection (juce::InputStream& compressed)
{
    const auto tree = corvane::readCompressedValueTree (compressed);
    // Any other root, including a failed read's invalid tree, becomes invalid, so callers only
    // need isValid.
    return tree.hasType (KvJuce_UPB_CollectionFile::collectionType) ? tree : juce::ValueTree();
}
} // namespace

juce::ValueTree KvJuce_UPB_CollectionFile::create (const juce::String& name, const juce::Array<juce::File>& patchFiles,
                                                   juce::StringArray* unreadable)
{
    juce::ValueTree collection (collectionType);
    // These two properties are what forImportResult reads back to name the instrument or the
    // collection.
    collection.setProperty ("name", name, nullptr);
    collection.setProperty ("instrument", instrumentName, nullptr);

    for (const auto& file : patchFiles)
    {
        juce::String error;

        // An unparsable patch is skipped; with unreadable null it is dropped without a word, and
        // the other patches still go in.
        if (auto xml = corvane::parseXmlFile (file, error))
            collection.appendChild (corvane::xmlToTree (*xml), nullptr);
        else if (unreadable != nullptr)
            unreadable->add (file.getFullPathName().quoted() + ": " + error);
    }

    return collection;
}

juce::Array<juce::File> KvJuce_UPB_CollectionFile::gatherPatchFiles (const juce::ValueTree& library, const juce::String& collection)
{
    juce::Array<juce::File> files;

    for (const auto& entry : library)
    {
        const auto path = entry[BrowserKeys::path].toString();

        // Relative paths are skipped without touching the disk; a file that exists here is parsed
        // only later, in create.
        if (entry[BrowserKeys::collection].toString() == collection && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            files.add (juce::File (path));
    }

    return files;
}

juce::StringArray KvJuce_UPB_CollectionFile::collectionNames (const juce::ValueTree& library)
{
    juce::StringArray names;

    for (const auto& entry : library)
        if (const auto name = entry[BrowserKeys::collection].toString(); name.isNotEmpty())
            names.addIfNotAlreadyThere (name);

    return names;
}

juce::StringArray KvJuce_UPB_CollectionFile::entryNames (const juce::ValueTree& library, const juce::String& collection)
{
    juce::StringArray names;

    for (const auto& entry : library)
        if (entry[BrowserKeys::collection].toString() == collection)
            names.add (entry[BrowserKeys::name].toString());

    return names;
}

juce::StringArray KvJuce_UPB_CollectionFile::filesOfCollection (const std::vector<juce::String>& paths, const juce::String& collection)
{
    juce::StringArray files;

    for (const auto& path : paths)
    {
        if (! juce::File::isAbsolutePath (path) || ! corvane::isRegularFile (juce::File (path)))
            continue;

        const auto xml = corvane::parseXmlFile (juce::File (path));

        // The root must be a "patch" element; without a "metadata" child the collection reads as
        // empty and matches only an empty collection name.
        if (xml == nullptr || ! xml->hasTagName ("patch"))
            continue;

        const auto metadata = corvane::xmlToTree (*xml).getChildWithName ("metadata");

        if (metadata[BrowserKeys::collection].toString() == collection)
            files.add (path);
    }

    return files;
}

bool KvJuce_UPB_CollectionFile::exportCollection (const juce::ValueTree& library, const juce::String& collection, const juce::File& file,
                                                  juce::StringArray* unreadable)
{
    // The stored name comes from the export file, not the library's collection: exporting "Pads"
    // to "My Pads.lyr4Col" stores "My Pads".
    return write (create (nameForFile (file), gatherPatchFiles (library, collection), unreadable), file);
}

bool KvJuce_UPB_CollectionFile::write (const juce::ValueTree& collection, const juce::File& file)
{
    // A tree of another type is refused before the file is touched.
    return collection.hasType (collectionType) && corvane::saveCompressedValueTree (collection, file);
}

juce::File KvJuce_UPB_CollectionFile::exportFileFor (const juce::File& chosen)
{
    // "/x/Pads.Lyr4Col" and "/x/Pads" both give "/x/Pads.lyr4Col".
    return chosen.getParentDirectory().getChildFile (nameForFile (chosen) + fileExtension);
}

juce::File KvJuce_UPB_CollectionFile::exportToChosenFile (const juce::ValueTree& library, const juce::String& collection,
                                                          const juce::File& chosen, corvane::ErrorChannel* errors)
{
    const auto file = exportFileFor (chosen);

    // No unreadable list is passed, so skipped patches are not reported; only a failed write
    // reaches the channel.
    if (exportCollection (library, collection, file))
        return file;

    if (errors != nullptr)
        errors->report ("The collection could not be exported to " + file.getFullPathName() + ".");

    return {};
}

juce::ValueTree KvJuce_UPB_CollectionFile::read (const juce::File& file)
{
    juce::MemoryBlock content;
    juce::String error;

    // An empty File, a missing file, or a read that readRegularFile refuses under the maxTreeBytes
    // cap gives an invalid tree.
    if (file == juce::File() || ! file.existsAsFile() || ! corvane::readRegularFile (file, (juce::int64) maxTreeBytes, content, error))
        return {};

    return readFromData (content.getData(), content.getSize());
}

juce::ValueTree KvJuce_UPB_CollectionFile::readFromData (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    // false: the stream reads the caller's bytes in place, so they must outlive readCollection.
    juce::MemoryInputStream in (data, size, false);
    return readCollection (in);
}

juce::ValueTree KvJuce_UPB_CollectionFile::parseTree (const void* data, size_t size)
{
    return corvane::parseValueTree (data, size);
}

juce::String KvJuce_UPB_CollectionFile::nameForFile (const juce::File& file)
{
    const auto fileName = file.getFileName();
    // Only the last extension goes: "a.b.lyr4Col" gives "a.b", ".hidden" gives an empty name, and
    // "Pads" stays "Pads".
    return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
}
