/*
 * Turns import result codes and delete steps into alert title and message pairs. forImportResult
 * drops successes and failures the library already reported. For codes 1 and 4, which name
 * something, it reads the imported file to fill in the instrument or the collection name before
 * calling forCode. archiveQuestion and filesLeftAfterDelete build the delete flow's texts from
 * their arguments.
 */
#include "browser/KvJuce_UPB_CollectionAlerts.h"
#include "browser/KvJuce_UPB_CollectionFile.h"

std::optional<KvJuce_UPB_CollectionAlerts::Alert> KvJuce_UPB_CollectionAlerts::forCode (int code, const juce::String& instrument,
                                                                                         const juce::String& name)
{
    // Any code outside 1 to 6, 0 included, gives no alert.
    switch (code)
    {
        case 1: return Alert { "WARNING", "The imported file belongs to a different instrument: " + instrument };
        case 2: return Alert { "WARNING", "The imported file is corrupted and cannot be read." };
        case 3: return Alert { "WARNING", "Could not place the imported patches in User Directory.\n"
                                          "Please add a valid User Directory location and re-attempt the import." };
        case 4: return Alert { "WARNING", "A collection already exists with the name: " + name
                                          + "\nTo avoid overwriting patches, please rename or remove the existing collection and try importing again." };
        case 5: return Alert { "WARNING", "Please select a collection from the list." };
        case 6: return Alert { "ERROR", "There was a problem importing the file.\n"
                                        "Please try again and contact support if the problem persists." };
        default: return std::nullopt;
    }
}

std::optional<KvJuce_UPB_CollectionAlerts::Alert> KvJuce_UPB_CollectionAlerts::forImportResult (int result, const juce::File& file,
                                                                                                 bool reportedOnChannel)
{
    // A failure already reported on the channel gives no alert here, so the user does not see the
    // same failure twice.
    if (importSucceeded (result) || reportedOnChannel)
        return std::nullopt;

    // Only codes 1 and 4 name anything, so the others skip the file read; 2, for example, gives
    // the corrupted-file alert.
    if (result != 1 && result != 4)
        return forCode (result, {}, {});

    // An invalid tree comes back for a missing, oversized or malformed file, or one of another
    // root type.
    const auto collection = KvJuce_UPB_CollectionFile::read (file);

    if (collection.isValid())
        return forCode (result, collection["instrument"].toString(), collection["name"].toString());

    // A .cpt2 file does not read as a collection tree; for code 4 its file name without extension
    // is the collection name, so "Pads.cpt2" gives "...with the name: Pads".
    if (result == 4 && file.getFileExtension().equalsIgnoreCase (".cpt2"))
        return forCode (result, {}, file.getFileNameWithoutExtension());

    // Code 1 with no readable collection, or code 4 on any other file, has no name to show and
    // gives no alert.
    return std::nullopt;
}

KvJuce_UPB_CollectionAlerts::Alert KvJuce_UPB_CollectionAlerts::archiveQuestion (const juce::String& archiveStem)
{
    return { "WARNING", "This collection belongs to the sample bank \"" + archiveStem
                            + "\".\nMove the bank's archive to the trash as well?" };
}

KvJuce_UPB_CollectionAlerts::Alert KvJuce_UPB_CollectionAlerts::filesLeftAfterDelete (const juce::String& collection,
                                                                                   const juce::StringArray& paths)
{
    juce::String message;
    message << paths.size() << " file(s) of the collection \"" << collection
            << "\" stay on disk: they are duplicates, with no library entry of their own, so the delete"
               " could not reach them.\nA later scan may list them again; move them to the trash yourself to remove them.\n";

    for (int i = 0; i < paths.size(); ++i)
    {
        // With 7 paths and maxListedFiles 5, five paths are listed and then "..."; exactly five
        // paths are all listed with no "...".
        if (i == maxListedFiles)
        {
            message << "\n...";
            break;
        }

        message << "\n" << paths[i];
    }

    return { "WARNING", message };
}
