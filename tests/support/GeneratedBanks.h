#pragma once

#include "core/CompressedValueTree.h"
#include "core/DataFolders.h"
#include "tools/ContentGenerator.h"

#include <gtest/gtest.h>

namespace lyrntest
{
/** The standard generated banks (49 short notes each), made once per process
    and installed into the current data root, as the instrument finds them. */
struct GeneratedBanks
{
    /** Copies the archives and the catalogue below the data root. */
    static void install()
    {
        for (auto& file : generated().folder.findChildFiles (juce::File::findFiles, false))
        {
            const auto target = file.getFileName().endsWith (".cpt2")
                                    ? juce::File (corvane::getLegacyLibraryFolder()).getChildFile (file.getFileName())
                                    : corvane::getBankCatalogueFile();
            target.getParentDirectory().createDirectory();
            EXPECT_TRUE (file.copyFileTo (target)) << target.getFullPathName();
        }
    }

    /** The bank folders a manager scans. */
    static juce::StringArray folders()
    {
        juce::StringArray list;
        for (auto& f : corvane::getDefaultDirectoryList())
            list.add (f.getFullPathName());
        return list;
    }

private:
    struct Generated
    {
        Generated()
        {
            folder.createDirectory();
            const auto archives = content::ContentGenerator::standardArchives();
            content::ContentGenerator::Options options;
            options.loopSeconds = 0.01;
            options.resources = false;

            for (auto& a : archives)
                content::ContentGenerator::writeBankArchive (a, folder.getChildFile (a.fileStem + ".cpt2"), options);

            corvane::saveCompressedValueTree (content::ContentGenerator::makeCatalogue (archives),
                                              folder.getChildFile (content::ContentGenerator::catalogueFileName));
        }

        ~Generated() { folder.deleteRecursively(); }

        // ctest runs each test in a process of its own, several at once, and
        // other checkouts' runs share the temporary folder: a name no other
        // process can pick (a free-name search races between processes).
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lyrn-banks-" + juce::Uuid().toString());
    };

    static Generated& generated()
    {
        static Generated g;
        return g;
    }
};
} // namespace lyrntest
