#include "library/Lyrn2_MDL_Manager.h"
#include "core/MessageThreadUndo.h"

#include "core/DataFolders.h"
#include "core/ErrorChannel.h"
#include "core/Trash.h"
#include "library/Lyrn2_BankManager.h"

Lyrn2_MDL_Manager::Lyrn2_MDL_Manager (juce::File file, juce::UndoManager* undo, Lyrn2_BankManager& bankManager)
    : KvJuce_UPB_MDL_Manager (std::move (file), undo), banks (bankManager)
{
}

void Lyrn2_MDL_Manager::prepareRebuild (juce::Array<juce::File>& folders)
{
    juce::StringArray paths;

    for (const auto& folder : folders)
        paths.add (folder.getFullPathName());

    banks.setBankFolders (paths);
    banks.init();
}

bool Lyrn2_MDL_Manager::acceptsPatch (const juce::ValueTree& patch)
{
    return banks.arePatchInstrumentsAvailable (patch);
}

void Lyrn2_MDL_Manager::trashArchives (const juce::String& stem)
{
    for (const auto& path : banks.deleteBank (stem))
        report ("The archive \"" + path + "\" could not be moved to the recycle bin.");
}

void Lyrn2_MDL_Manager::deletePatches (const juce::StringArray& names, bool notify)
{
    if (auto* undo = corvane::undoOnThisThread (undoManager))
        undo->clearUndoHistory();

    auto entryNamed = [this] (const juce::String& name)
    {
        return library.getChildWithProperty ("name", name);
    };

    // No archive goes unconfirmed.
    if (const auto stem = archiveDeletedWith (names);
        stem.isNotEmpty() && confirmArchiveDeletion != nullptr && confirmArchiveDeletion (stem))
        trashArchives (stem);

    for (const auto& name : names)
    {
        auto entry = entryNamed (name);

        if (! entry.isValid())
            continue;

        const juce::File file (entry["path"].toString());

        if (! file.existsAsFile())
            continue;

        if (! entry.hasProperty ("cpt") && ! corvane::moveFileToTrash (file))
        {
            report ("The patch \"" + name + "\" could not be moved to the recycle bin.");
            continue;
        }

        library.removeChild (entry, nullptr);
    }

    if (notify && ! names.isEmpty())
        notifyDeleted (entryNamed (names[names.size() - 1]));
}

juce::String Lyrn2_MDL_Manager::archiveDeletedWith (const juce::StringArray& names) const
{
    if (names.isEmpty())
        return {};

    const auto first = library.getChildWithProperty ("name", names[0]);

    if (! first.hasProperty ("cpt"))
        return {};

    // The main library holds every factory bank: a patch's metadata never
    // decides to delete it.
    const auto stem = first["cpt"].toString().trim();
    return stem == Lyrn2_BankManager::mainLibraryName ? juce::String() : stem;
}

KvJuce_UPB_MDL_Manager::ErrorFlag Lyrn2_MDL_Manager::importCollection (const juce::File& file, int& imported,
                                                                       int& invalid, int& duplicates)
{
    if (! file.getFileExtension().equalsIgnoreCase (".cpt2"))
        return KvJuce_UPB_MDL_Manager::importCollection (file, imported, invalid, duplicates);

    const auto stem = file.getFileNameWithoutExtension();
    const auto quoted = file.getFullPathName().quoted();

    for (const auto& entry : library)
        if (entry.hasProperty ("cpt") && entry["cpt"].toString() == stem)
            return collectionExists;

    // An archive that the reader refuses would only be skipped by every
    // later scan: it never reaches the library folder.
    try
    {
        const Pellar4_kvlCPTFile archive (file.getFullPathName());
    }
    catch (const corvane::kvl::Exception& e)
    {
        report ("The sample archive " + quoted + " cannot be imported: " + e.getMessage());
        return importFailed;
    }
    catch (const std::exception& e)
    {
        report ("The sample archive " + quoted + " cannot be imported: " + juce::String (e.what()));
        return importFailed;
    }

    const auto folder = directoryList != nullptr && directoryList->size() > 2 ? (*directoryList)[2] : juce::File();

    if (folder == juce::File() || ! folder.isDirectory())
    {
        report ("The sample archive " + quoted + " cannot be imported: the library folder "
                + (folder == juce::File() ? juce::String ("is not set") : folder.getFullPathName().quoted() + " does not exist") + ".");
        return importFailed;
    }

    const auto target = folder.getChildFile (file.getFileName());

    if (target.exists())
    {
        report ("The library folder already holds " + target.getFullPathName().quoted() + "; it was left as it is.");
        return collectionExists;
    }

    // With no file at the target, a move renames, or copies and removes the
    // original only once the copy is whole.
    if (! file.moveFileTo (target))
    {
        report ("The sample archive " + quoted + " could not be moved into " + folder.getFullPathName().quoted() + ".");
        return importFailed;
    }

    const juce::File factoryFolder (corvane::getFactoryPatchesFolder());

    if (factoryFolder.isDirectory())
    {
        for (const auto& patchFile : factoryFolder.findChildFiles (juce::File::findFiles, true, "*.xml"))
        {
            const auto patch = loadValidPatch (patchFile);

            if (! patch.isValid())
            {
                ++invalid;
                continue;
            }

            for (const auto& child : patch)
            {
                if (child.hasProperty ("cpt") && child["cpt"].toString() == stem)
                {
                    ++imported;
                    break;
                }
            }
        }
    }

    juce::ignoreUnused (duplicates);
    return noError;
}
