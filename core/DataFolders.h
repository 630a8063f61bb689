#pragma once

#include <juce_core/juce_core.h>

/** Where the instrument's files live: the maker's folders under the machine-wide
    application data, the user's documents and the user's application data.
    Stateless apart from the data-root override; callable from any thread. */
namespace corvane
{
/** The name of the environment variable read once for a data-root override. */
inline constexpr const char* dataRootVariable = "LYRN_DATA_ROOT";

/** With a data root set, the three special folders become its subfolders
    "CommonAppData", "Documents" and "AppData", so that tests and the content
    generator never touch the user's real folders. An empty File clears it.
    Without a call, the environment variable LYRN_DATA_ROOT is read once. */
void setDataRoot (const juce::File& root);
juce::File getDataRoot();

/** A special folder, redirected under the data root when one is set. */
juce::File getSpecialFolder (juce::File::SpecialLocationType type);

/** The special folder's full path + "/Corvane/" + "Lyrn IV" (no trailing separator). */
juce::String getProductFolderPath (juce::File::SpecialLocationType type);

juce::String getGuiAssetContainerFile();
juce::String getImagesFolder();
juce::String getFactoryPatchesFolder();
juce::String getUserPatchesFolder();
juce::File getPropsFile();
juce::File getMetadataLibraryFile();
/** The installed bank catalogue, beside the resource container. */
juce::File getBankCatalogueFile();

/** The patch library folder of the earlier product, from its prefs file when
    that names an existing place, else our own "Tarrowline Library" folder. */
juce::String getLegacyLibraryFolder();

/** Factory patches, user patches, legacy library: the folders scanned for
    patches and banks when the props file lists none. */
juce::Array<juce::File> getDefaultDirectoryList();

/** The folders listed under "UPB_Props"/"GlobalDirectoryList" of the props file,
    else the default list. */
juce::Array<juce::File> loadGlobalDirectoryList();
} // namespace corvane
