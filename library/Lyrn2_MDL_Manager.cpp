#include "library/Lyrn2_MDL_Manager.h"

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
    // As the bank manager's own archive deletion, but to the recycle bin: an
    // archive is the user's purchase and must stay recoverable.
    bool removed = false;

    for (const auto& folderPath : banks.getBankFolders())
    {
        if (! juce::File::isAbsolutePath (folderPath) || ! juce::File (folderPath).isDirectory())
            continue;

        for (const auto& file : juce::File (folderPath).findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*.cpt2"))
        {
            if (Lyrn2_BankManager::getArchiveStem (file.getFullPathName()) != stem)
                continue;

            if (corvane::moveFileToTrash (file))
                removed = true;
            else
                report ("The archive \"" + file.getFullPathName() + "\" could not be moved to the recycle bin.");
        }
    }

    if (removed)
        banks.init();
}

void Lyrn2_MDL_Manager::deletePatches (const juce::StringArray& names, bool notify)
{
    if (undoManager != nullptr)
        undoManager->clearUndoHistory();

    auto entryNamed = [this] (const juce::String& name)
    {
        return library.getChildWithProperty ("name", name);
    };

    if (! names.isEmpty())
    {
        const auto first = entryNamed (names[0]);

        if (first.hasProperty ("cpt"))
        {
            const auto stem = first["cpt"].toString().trim();

            // The main library holds every factory bank; a patch's metadata
            // never decides to delete it, and no archive goes unconfirmed.
            if (stem.isNotEmpty() && stem != Lyrn2_BankManager::mainLibraryName
                && confirmArchiveDeletion != nullptr && confirmArchiveDeletion (stem))
                trashArchives (stem);
        }
    }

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
