#include "browser/KvJuce_UPB_CollectionFile.h"

#include "core/CompressedValueTree.h"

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

bool KvJuce_UPB_CollectionFile::write (const juce::ValueTree& collection, const juce::File& file)
{
    return collection.hasType (collectionType) && corvane::saveCompressedValueTree (collection, file);
}

juce::ValueTree KvJuce_UPB_CollectionFile::read (const juce::File& file)
{
    const auto tree = corvane::loadCompressedValueTree (file);
    return tree.hasType (collectionType) ? tree : juce::ValueTree();
}

juce::String KvJuce_UPB_CollectionFile::nameForFile (const juce::File& file)
{
    const auto fileName = file.getFileName();
    return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
}
