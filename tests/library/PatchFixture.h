#pragma once

#include "browser/KvJuce_UPB_CollectionFile.h"
#include "core/CompressedValueTree.h"
#include "core/Lyrn2AudioProcessor.h"
#include "tests/TestFolders.h"
#include "tools/ContentGenerator.h"

#include <gtest/gtest.h>

#include <functional>

namespace lyrntest
{
/** A data root holding our generated content (tiny banks, catalogue, factory
    patches) and no settings or library file yet; the test thread is the
    message thread. */
class PatchFixture : public ::testing::Test
{
protected:
    PatchFixture()
    {
        content::ContentGenerator::Options tiny;
        tiny.loopSeconds = 0.005;
        tiny.numNotes = 3;
        const auto archives = content::ContentGenerator::standardArchives();

        for (auto& a : archives)
            content::ContentGenerator::writeBankArchive (a, root.libraryFolder().getChildFile (a.fileStem + ".cpt2"), tiny);

        corvane::saveCompressedValueTree (content::ContentGenerator::makeCatalogue (archives), corvane::getBankCatalogueFile());
        content::ContentGenerator::writeFactoryPatches (factoryFolder(), written);
        corvane::getMetadataLibraryFile().deleteFile();
        corvane::getPropsFile().deleteFile();
    }

    static juce::File factoryFolder() { return juce::File (corvane::getFactoryPatchesFolder()); }
    static juce::File userFolder()    { return juce::File (corvane::getUserPatchesFolder()); }

    static std::unique_ptr<Lyrn2AudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST3)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        auto p = std::make_unique<Lyrn2AudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return p;
    }

    /** The plain value a parameter holds. */
    static float plainValue (Lyrn2AudioProcessor& p, const juce::String& id)
    {
        auto* parameter = p.getValueTreeState().getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    /** The value a file's "value" text gives the parameter (snapped into its range). */
    static float expectedValue (Lyrn2AudioProcessor& p, const juce::String& id, const juce::var& text)
    {
        const auto& range = p.getValueTreeState().getParameter (id)->getNormalisableRange();
        return range.snapToLegalValue ((float) text.toString().getDoubleValue());
    }

    static juce::ValueTree readPatch (const juce::File& file)
    {
        auto xml = juce::XmlDocument::parse (file);
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    /** "Gifts.lyr4Col" in the data root: the collection "Gifts" holding the
        given patch as "Gift". False when it could not be written. */
    bool writeGiftsCollection (juce::ValueTree patch, const juce::File& file) const
    {
        patch.getChildWithName ("metadata").setProperty ("name", "Gift", nullptr);
        patch.getChildWithName ("metadata").setProperty ("collection", "Gifts", nullptr);
        juce::ValueTree collection (KvJuce_UPB_CollectionFile::collectionType);
        collection.setProperty ("name", "Gifts", nullptr);
        collection.setProperty ("instrument", KvJuce_UPB_CollectionFile::instrumentName, nullptr);
        collection.appendChild (patch, nullptr);
        return KvJuce_UPB_CollectionFile::write (collection, file);
    }

    juce::File giftsCollectionFile() const { return root.folder.getChildFile ("Gifts.lyr4Col"); }

    juce::ScopedJuceInitialiser_GUI juce;
    TempDataRoot root;
    juce::StringArray written;
};
} // namespace lyrntest
