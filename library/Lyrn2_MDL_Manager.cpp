/*
 * Ties the patch-collection manager to the bank manager's sample archives. A rebuild hands the
 * folders to the bank manager and rescans them. The content fingerprint comes from the bank
 * manager's content lines, and a patch is accepted only when it passes the bank manager's
 * instrument check. Deleting patches may also send the archive named by the first patch's "cpt" to
 * the recycle bin, once the deletion is confirmed. Importing a ".cpt2" archive checks that the
 * reader opens it, copies it whole into the library folder and counts the factory patches that
 * name it, handing the result back through a delivery closure.
 */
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

// Turns the files into path strings for the bank manager, then rescans with the same stop
// predicate; false means the scan was stopped and nothing changed.
bool Lyrn2_MDL_Manager::prepareRebuild (juce::Array<juce::File>& folders, const corvane::FolderWalk::ShouldStop& shouldStop)
{
    juce::StringArray paths;

    for (const auto& folder : folders)
        paths.add (folder.getFullPathName());

    banks.setBankFolders (paths);
    return banks.init (shouldStop);
}

// The lines give one archive's name and size each, plus the catalogue's content, so a renamed,
// resized, added or removed archive yields a different fingerprint.
ContentFingerprint Lyrn2_MDL_Manager::describeBankContent() const
{
    return ContentFingerprint::fromLines (banks.getContentLines());
}

bool Lyrn2_MDL_Manager::acceptsPatch (const juce::ValueTree& patch)
{
    return banks.arePatchInstrumentsAvailable (patch);
}

// deleteBank rebuilds the library itself; only the archives it could not move are reported here,
// one message each.
void Lyrn2_MDL_Manager::trashArchives (const juce::String& stem)
{
    // Not recorded as our own change: patches of other collections may use
    // its banks, and only a rebuild (at the next start) leaves them out.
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

        // An entry whose file no longer exists is skipped and stays listed.
        if (! file.existsAsFile())
            continue;

        // An entry with "cpt" is dropped from the list without touching any file. An own-file
        // entry is dropped only once its file has reached the recycle bin; a failed move keeps it
        // listed.
        if (! entry.hasProperty ("cpt") && ! trashOwnFile (file))
        {
            report ("The patch \"" + name + "\" could not be moved to the recycle bin.");
            continue;
        }

        library.removeChild (entry, nullptr);
    }

    // The lookup runs after the removals, so it yields an invalid tree when the last named entry
    // was removed, and the still-listed entry when it was skipped.
    if (notify && ! names.isEmpty())
        notifyDeleted (entryNamed (names[names.size() - 1]));
}

// Empty when names is empty, when the first name matches no entry (the invalid tree has no "cpt"),
// when that entry has no "cpt", or when its trimmed "cpt" is the main library's name.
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

bool Lyrn2_MDL_Manager::isArchive (const juce::File& file)
{
    // Case-insensitive, so "Bank.CPT2" counts as an archive too.
    return file.getFileExtension().equalsIgnoreCase (".cpt2");
}

KvJuce_UPB_MDL_Manager::ErrorFlag Lyrn2_MDL_Manager::importCollection (const juce::File& file, int& imported,
                                                                       int& invalid, int& duplicates)
{
    // For an archive the work runs at once on this thread, and running the deliveries afterwards
    // fills outcome. The duplicates count is left unchanged on this path.
    if (! isArchive (file))
        return KvJuce_UPB_MDL_Manager::importCollection (file, imported, invalid, duplicates);

    auto outcome = std::make_shared<ImportOutcome>();
    KvJuce_TaskRun run;
    prepareImport (file, outcome) (run);

    for (auto& delivery : run.takeDeliveries())
        delivery();

    imported += outcome->imported;
    invalid += outcome->invalid;
    return outcome->result;
}

namespace
{
/** Copies source to target through a hidden file beside the target, which
    takes the target's name only once it is whole. False, with nothing left
    behind, when reading or writing fails or the run is asked to stop. */
bool copyWhole (const juce::File& source, const juce::File& target, KvJuce_TaskRun& run, double progressShare)
{
    juce::FileInputStream in (source);

    if (! in.openedOk())
        return false;

    // The temporary file removes the hidden file when it goes out of scope, which is how each
    // early return leaves nothing behind.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        // The inner scope destroys the stream before the move, so the moved file is complete and
        // no longer held open.
        auto out = temp.getFile().createOutputStream();

        if (out == nullptr)
            return false;

        // At least 1, so an empty source divides safely. With a share of 0.9, 5 MB copied of 10 MB
        // gives progress 0.45.
        const auto total = juce::jmax ((juce::int64) 1, in.getTotalLength());
        juce::HeapBlock<char> buffer (1 << 20);
        juce::int64 copied = 0;

        while (! in.isExhausted())
        {
            if (run.threadShouldExit())
                return false;

            const auto n = in.read (buffer.get(), 1 << 20);

            if (n <= 0 || ! out->write (buffer.get(), (size_t) n))
                return false;

            copied += n;
            run.progress = progressShare * (double) copied / (double) total;
        }

        out->flush();

        // A write error, or a count that differs from the source length, rejects the copy even
        // though the loop ended.
        if (out->getStatus().failed() || copied != in.getTotalLength())
            return false;
    }

    return temp.getFile().moveFileTo (target);
}
} // namespace

KvJuce_TaskRun::Work Lyrn2_MDL_Manager::prepareImport (const juce::File& file, std::shared_ptr<ImportOutcome> outcome)
{
    // A non-archive gets an empty Work, which must not be called.
    if (! isArchive (file))
        return {};

    const auto stem = file.getFileNameWithoutExtension();
    auto alreadyListed = false;

    // Read here from the library, on the calling thread; an archive whose stem is already some
    // entry's "cpt" counts as listed.
    for (const auto& entry : library)
        if (entry.hasProperty ("cpt") && entry["cpt"].toString() == stem)
            alreadyListed = true;

    // What the work reads, taken here: the browser may edit the list meanwhile.
    const auto folder = directoryList != nullptr && directoryList->size() > 2 ? (*directoryList)[2] : juce::File();
    const juce::File factoryFolder (corvane::getFactoryPatchesFolder());

    return [this, file, stem, alreadyListed, folder, factoryFolder, outcome] (KvJuce_TaskRun& run)
    {
        ImportOutcome found;
        const auto quoted = file.getFullPathName().quoted();
        // Reports the message, records the code and hands over a copy of found as it stands at the
        // call.
        const auto fail = [this, &found, &run, outcome] (ErrorFlag code, const juce::String& message)
        {
            report (message);
            found.result = code;
            found.reported = true;
            run.deliver ([outcome, found] { *outcome = found; });
        };

        if (alreadyListed)
        {
            // Already listed: collectionExists with no message and no counts.
            found.result = collectionExists;
            run.deliver ([outcome, found] { *outcome = found; });
            return;
        }

        // An archive that the reader refuses would only be skipped by every
        // later scan: it never reaches the library folder.
        try
        {
            // Opened only to see whether the reader throws; it is closed again at the end of the
            // block.
            const Pellar4_kvlCPTFile archive (file.getFullPathName());
        }
        catch (const corvane::kvl::Exception& e)
        {
            return fail (importFailed, "The sample archive " + quoted + " cannot be imported: " + e.getMessage());
        }
        catch (const std::exception& e)
        {
            return fail (importFailed, "The sample archive " + quoted + " cannot be imported: " + juce::String (e.what()));
        }

        if (folder == juce::File() || ! folder.isDirectory())
            return fail (importFailed, "The sample archive " + quoted + " cannot be imported: the library folder "
                                           + (folder == juce::File() ? juce::String ("is not set") : folder.getFullPathName().quoted() + " does not exist") + ".");

        const auto target = folder.getChildFile (file.getFileName());

        // An existing target is never overwritten.
        if (target.exists())
            return fail (collectionExists, "The library folder already holds " + target.getFullPathName().quoted() + "; it was left as it is.");

        // Copied, never moved: the archive the user chose is theirs.
        constexpr double copyShare = 0.9;

        if (! copyWhole (file, target, run, copyShare))
            return fail (importFailed, run.threadShouldExit()
                                           ? "The import of the sample archive " + quoted + " was stopped before it was copied; nothing was imported."
                                           : "The sample archive " + quoted + " could not be copied into " + folder.getFullPathName().quoted() + ".");

        // Listed a stop at a time: the factory folder may hold thousands of files.
        juce::Array<juce::File> patches;

        if (corvane::FolderWalk::listFiles (factoryFolder, "*.xml", true, [&run] { return run.threadShouldExit(); }, patches))
        {
            for (int i = 0; i < patches.size() && ! run.threadShouldExit(); ++i)
            {
                // Progress runs from 0.9 up to 1.0 over the patches: with 10 patches, i = 4 gives
                // 0.9 + 0.1 × 5/10 = 0.95.
                run.progress = copyShare + (1.0 - copyShare) * (double) (i + 1) / (double) patches.size();
                const auto patch = loadValidPatch (patches[i]);

                if (! patch.isValid())
                {
                    ++found.invalid;
                    continue;
                }

                // A patch counts once as imported when any child names the stem, hence the break.
                // So imported counts factory patches that use the archive, not files copied.
                for (const auto& child : patch)
                {
                    if (child.hasProperty ("cpt") && child["cpt"].toString() == stem)
                    {
                        ++found.imported;
                        break;
                    }
                }
            }
        }

        run.deliver ([outcome, found] { *outcome = found; });
    };
}
