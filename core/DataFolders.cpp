/*
 * Maps the instrument's files and folders to paths under three platform special folders, which may
 * be redirected beneath a data root. The root lives in one mutex-guarded state: setDataRoot fixes
 * it, or else the first getDataRoot call reads the environment variable once. Every path helper
 * goes through getProductFolderPath and getSpecialFolder, so each one honours the root. The
 * directory-list functions read the props file's tree, or fall back to the three default folders.
 */
#include "core/DataFolders.h"

#include "core/CompressedValueTree.h"
#include "core/RegularFile.h"
#include "core/TextFromBytes.h"

#include <mutex>

namespace corvane
{
namespace
{
const juce::String makerFolder { "/Corvane/" };
const juce::String productName { "Lyrn IV" };

// environmentRead is set by setDataRoot as well, so once that has been called the variable is
// never consulted, even when the call cleared the root.
struct DataRootState
{
    std::mutex lock;
    bool environmentRead = false;
    juce::File root;
};

DataRootState& dataRootState()
{
    static DataRootState state;
    return state;
}

juce::String specialFolderPath (juce::File::SpecialLocationType type)
{
    return getSpecialFolder (type).getFullPathName();
}
} // namespace

void setDataRoot (const juce::File& root)
{
    auto& state = dataRootState();
    const std::lock_guard<std::mutex> guard (state.lock);
    state.environmentRead = true;
    state.root = root;
}

juce::File getDataRoot()
{
    auto& state = dataRootState();
    const std::lock_guard<std::mutex> guard (state.lock);

    // An empty or relative value leaves root as a default File, which getSpecialFolder treats as
    // no override.
    if (! state.environmentRead)
    {
        state.environmentRead = true;
        const auto value = juce::SystemStats::getEnvironmentVariable (dataRootVariable, {});

        if (juce::File::isAbsolutePath (value))
            state.root = juce::File (value);
    }

    return state.root;
}

juce::File getSpecialFolder (juce::File::SpecialLocationType type)
{
    const auto root = getDataRoot();

    // Only these three types are redirected; any other type returns the real location even while a
    // root is set.
    if (root != juce::File())
    {
        switch (type)
        {
            case juce::File::commonApplicationDataDirectory: return root.getChildFile ("CommonAppData");
            case juce::File::userDocumentsDirectory:         return root.getChildFile ("Documents");
            case juce::File::userApplicationDataDirectory:   return root.getChildFile ("AppData");
            default: break;
        }
    }

    return juce::File::getSpecialLocation (type);
}

juce::String getProductFolderPath (juce::File::SpecialLocationType type)
{
    return specialFolderPath (type) + makerFolder + productName;
}

juce::String getGuiAssetContainerFile() { return getProductFolderPath (juce::File::commonApplicationDataDirectory) + "/data.cpt" + "2"; }
juce::String getImagesFolder()          { return getProductFolderPath (juce::File::commonApplicationDataDirectory) + "/Images/"; }
juce::String getFactoryPatchesFolder()  { return getProductFolderPath (juce::File::commonApplicationDataDirectory) + "/Patches"; }
juce::String getUserPatchesFolder()     { return getProductFolderPath (juce::File::userDocumentsDirectory) + "/User Patches"; }

juce::File getPropsFile()
{
    return juce::File (getProductFolderPath (juce::File::userApplicationDataDirectory) + "/Data/props.corvane");
}

juce::File getMetadataLibraryFile()
{
    return juce::File (getProductFolderPath (juce::File::userApplicationDataDirectory) + "/Data/UPB_md_lib.corvane");
}

juce::File getBankCatalogueFile()
{
    return juce::File (getProductFolderPath (juce::File::commonApplicationDataDirectory) + "/Lyrn_IV_b_l.corvane");
}

juce::String getLegacyLibraryFolder()
{
    const auto common = specialFolderPath (juce::File::commonApplicationDataDirectory);
    const auto prefsPath = common + "/Corvane/Tarrowline/Preferences/Tarrowline.prefs";

    // juce::File needs an absolute path; an unresolved special folder would leave a relative one
    // here, and the prefs file is then skipped.
    if (juce::File::isAbsolutePath (prefsPath))
    {
        const juce::File prefs (prefsPath);
        juce::MemoryBlock content;
        juce::String error;

        // The read is capped at 1 MiB; a larger or unreadable prefs file falls through to the
        // default folder.
        if (prefs.existsAsFile() && readRegularFile (prefs, 1024 * 1024, content, error))
        {
            // Keys keep their case: "Library_Folder" is another key.
            juce::StringPairArray pairs (false);

            for (auto& line : juce::StringArray::fromLines (textFromBytes (content.getData(), content.getSize())))
            {
                // For a line such as library_folder = "/Lib", the key is library_folder and the
                // value is /Lib, the text between the first two quotes. A line without " ="
                // becomes a key whole, with an empty value.
                const auto key = line.contains (" =") ? line.upToFirstOccurrenceOf (" =", false, false) : line;
                const auto value = line.containsChar ('"')
                                     ? line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false)
                                     : juce::String();

                // The first line for a key wins; later duplicates are ignored.
                if (! pairs.containsKey (key))
                    pairs.set (key, value);
            }

            const auto folder = pairs.getValue ("library_folder", {});

            // An empty, relative or nonexistent folder falls back to the library folder under the
            // product's common data folder.
            if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder) && juce::File (folder).exists())
                return folder;
        }
    }

    return common + makerFolder + productName + "/Tarrowline Library/";
}

juce::Array<juce::File> getDefaultDirectoryList()
{
    // A relative path becomes a default File, so the list keeps three entries in a fixed order
    // even when a folder cannot be resolved.
    auto asFile = [] (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    };

    return { asFile (getFactoryPatchesFolder()), asFile (getUserPatchesFolder()), asFile (getLegacyLibraryFolder()) };
}

juce::Array<juce::File> loadGlobalDirectoryList()
{
    const auto propsFile = getPropsFile();

    if (propsFile.existsAsFile())
    {
        const auto props = loadCompressedValueTree (propsFile);
        const auto list = props.getChildWithName ("UPB_Props").getChildWithName ("GlobalDirectoryList");

        // A missing or malformed props file yields an invalid tree, and asking it for children
        // stays invalid, so this also covers a bad file.
        if (list.isValid())
        {
            juce::Array<juce::File> result;

            // The property count decides how many DirN keys are read, and a missing one becomes a
            // default File rather than being skipped. With only Dir0 and Dir2 present, the result
            // is Dir0's folder, then a default File; Dir2 is never read.
            for (int i = 0; i < list.getNumProperties(); ++i)
            {
                const auto path = list.getProperty ("Dir" + juce::String (i)).toString();
                result.add (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
            }

            return result;
        }
    }

    // Also reached when the props file does not exist.
    return getDefaultDirectoryList();
}
} // namespace corvane
