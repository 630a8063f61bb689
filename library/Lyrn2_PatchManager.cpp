/*
 * Patch handling for the instrument, built on the universal patch manager. Saved parameter data
 * gains the bank manager's layer state, and a file load first puts unlisted parameters back to
 * their defaults and ends layer solo. Legacy conversion runs in two stages. prepareLegacyJob
 * copies what is read into a shared LegacyImportJob. convertLegacyPatches then converts and writes
 * each listed preset, reports failures, rebuilds the library and hands it the written patches.
 */
#include "library/Lyrn2_PatchManager.h"

#include "core/DataFolders.h"
#include "core/ProcessorParameterBase.h"
#include "library/Lyrn2_BankManager.h"
#include "library/Lyrn2_MDL_Manager.h"

namespace
{
// Only parameters built on ProcessorParameterBase can be blocked; any other kind counts as
// unblocked, so resetMissingParameters resets it.
bool isBlocked (juce::RangedAudioParameter* parameter)
{
    auto* blockable = dynamic_cast<corvane::ProcessorParameterBase*> (parameter);
    return blockable != nullptr && blockable->isBlocked();
}
} // namespace

// Settings and the bank manager are held by reference, so both must outlive this object.
Lyrn2_PatchManager::Lyrn2_PatchManager (juce::AudioProcessorValueTreeState& parameterTree,
                                        juce::ValueTree& perInstanceSettings,
                                        Lyrn2_BankManager& bankManager)
    : KvJuce_UniversalPatchManager (parameterTree,
                                    corvane::loadGlobalDirectoryList(),
                                    corvane::getDefaultDirectoryList(),
                                    corvane::getPropsFile(),
                                    corvane::getMetadataLibraryFile(),
                                    std::make_unique<Lyrn2_MDL_Manager> (corvane::getMetadataLibraryFile(),
                                                                         parameterTree.undoManager, bankManager),
                                    &Lyrn2_PatchManager::isLegacyCandidate),
      settings (perInstanceSettings),
      banks (bankManager),
      legacyConverter (parameterTree, bankManager)
{
}

Lyrn2_PatchManager::~Lyrn2_PatchManager()
{
    // A conversion left running uses this class's converter: it ends first,
    // and what it delivered reaches the library.
    getBackgroundWork().finish();
}

juce::ValueTree Lyrn2_PatchManager::getParameterData()
{
    // Layer states are appended as deep copies, so later changes in the bank manager do not reach
    // the returned tree.
    auto data = KvJuce_UniversalPatchManager::getParameterData();

    for (const auto& layer : banks.getLayerState())
        data.appendChild (layer.createCopy(), nullptr);

    return data;
}

void Lyrn2_PatchManager::applyParameterValues (const juce::ValueTree& parameterData)
{
    applyValues (parameterData, true);
}

void Lyrn2_PatchManager::loadPatchFile (const juce::String& path)
{
    // An unreadable patch returns here and leaves every parameter as it was.
    const auto patch = readPatchToLoad (path);

    if (! patch.isValid())
        return;

    // The reset comes before the apply, so a parameter the file does not list ends at its default
    // instead of keeping the previous patch's value.
    resetMissingParameters (patch);
    applyLoadedPatch (patch, path);
}

void Lyrn2_PatchManager::resetMissingParameters (const juce::ValueTree& patch)
{
    // Without a parameter_data child this is an invalid tree, which matches no id, so every
    // unblocked parameter is reset.
    const auto data = patch.getChildWithName ("parameter_data");

    for (const auto& child : parameters.state)
    {
        if (! child.hasType ("PARAM"))
            continue;

        auto* parameter = parameters.getParameter (child["id"].toString());

        // Ids missing from the parameter tree are skipped, and blocked parameters keep their
        // current value.
        if (parameter == nullptr || isBlocked (parameter))
            continue;

        if (! data.getChildWithProperty ("id", parameter->getParameterID()).isValid())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    settings.setProperty ("SOLO_MODE", -1, nullptr);
}

bool Lyrn2_PatchManager::isLegacyCandidate (juce::File file)
{
    return LegacyPatchConverter::isLegacyPatchFile (file);
}

//==============================================================================
/** What one conversion reads, copied on the message thread. */
struct Lyrn2_PatchManager::LegacyImportJob
{
    // May still be empty after preparation, which the conversion reports.
    juce::String folder;
    std::vector<juce::String> legacy;
    // Starts with every library entry's name and grows as patches are written, so no converted
    // patch reuses a name.
    TakenNames taken;
    juce::Array<juce::File> directories, scanList;
    std::function<bool (juce::File)> filter;
    std::function<void (KvJuce_TaskRun*)> onPatchWritten;
};

void Lyrn2_PatchManager::importLegacyPatches (KvJuce_TaskRun* run, juce::String folder)
{
    convertLegacyPatches (prepareLegacyJob (std::move (folder)), run);
}

KvJuce_TaskRun::Work Lyrn2_PatchManager::prepareLegacyImport (juce::String folder)
{
    // The lambda shares the job, so the job lives as long as the work; this must outlive it as
    // well, which the destructor's finish() provides.
    return [this, job = prepareLegacyJob (std::move (folder))] (KvJuce_TaskRun& run) { convertLegacyPatches (job, &run); };
}

std::shared_ptr<Lyrn2_PatchManager::LegacyImportJob> Lyrn2_PatchManager::prepareLegacyJob (juce::String folder)
{
    auto job = std::make_shared<LegacyImportJob>();

    // The live list's User folder: the default one may have been replaced.
    if (folder.isEmpty() && directoryList.size() > 1)
        folder = directoryList[1].getFullPathName();

    // With fewer than two entries in the directory list the folder stays empty here.
    job->folder = folder;
    job->legacy = library->getLegacyList();
    job->directories = directoryList;
    job->scanList = scanList;
    job->filter = legacyFilter;
    job->onPatchWritten = onLegacyPatchWritten;

    for (const auto& entry : library->getLibraryTree())
        job->taken.add (entry["name"].toString());

    return job;
}

void Lyrn2_PatchManager::convertLegacyPatches (const std::shared_ptr<LegacyImportJob>& job, KvJuce_TaskRun* run)
{
    const auto& target = job->folder;

    if (! juce::File::isAbsolutePath (target))
    {
        report ("The legacy presets could not be converted: there is no folder to save them in.");
        return;
    }

    int count = 0;

    // Only these extensions count toward progress, but every listed path advances done, so the
    // fraction is clamped: three paths with two counted give 3 / 2 at the third, shown as 1.
    for (const auto& path : job->legacy)
        if (juce::File::createFileWithoutCheckingPath (path).hasFileExtension (".dorn;.aupreset"))
            ++count;

    if (run != nullptr)
        run->progress = 0.0;

    juce::StringArray unconverted, unwritten;
    std::vector<std::pair<juce::ValueTree, juce::File>> written;
    int done = 0;

    // What was written enters the library whatever stops the work, the
    // instance's end included (a run's deliveries still run then).
    const auto addWritten = [this, run, &written]
    {
        if (written.empty())
            return;

        if (run == nullptr)
        {
            library->addWrittenPatches (written);
            return;
        }

        // Copies of their own: the message thread may run this while the work goes on.
        std::vector<std::pair<juce::ValueTree, juce::File>> patches;

        for (const auto& [patch, file] : written)
            patches.emplace_back (patch.createCopy(), file);

        // A weak reference: if the library is gone by the time the message thread runs this, the
        // delivery does nothing.
        run->deliver ([weakLibrary = juce::WeakReference<KvJuce_UPB_MDL_Manager> (library.get()), patches]
        {
            if (auto* lib = weakLibrary.get())
                lib->addWrittenPatches (patches);
        });
    };

    for (const auto& path : job->legacy)
    {
        if (run != nullptr)
        {
            // A stop is checked before each preset: what was written keeps its entries, but
            // nothing is reported and no rebuild runs.
            if (run->threadShouldExit())
            {
                addWritten();
                return;
            }

            ++done;
            run->progress = count > 0 ? juce::jlimit (0.0, 1.0, (double) done / (double) count) : 1.0;
        }

        const auto source = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

        // The list is as old as the last rebuild: the file may have changed since.
        auto patch = LegacyPatchConverter::isLegacyPatchFile (source) ? legacyConverter.convertLegacyPatch (source) : juce::ValueTree();

        if (! patch.isValid())
        {
            unconverted.add (path.quoted());
            continue;
        }

        auto metadata = patch.getChildWithName ("metadata");
        metadata.setProperty ("collection", "User", nullptr);

        auto name = makeLegalPatchName (metadata["name"].toString());

        // When the converted name leaves nothing legal, it is tried again after
        // createLegalFileName has removed characters a file name cannot hold.
        if (name.isEmpty())
            name = makeLegalPatchName (juce::File::createLegalFileName (metadata["name"].toString()));

        const auto file = getPatchFileFor (name, target);

        // An empty file means no file could be chosen for the name, so the preset counts as
        // unconverted.
        if (file == juce::File())
        {
            unconverted.add (path.quoted());
            continue;
        }

        metadata.setProperty ("name", name, nullptr);

        juce::File writtenTo;

        if (writeImportedPatch (patch, file, job->taken, &writtenTo))
        {
            // ValueTree copies share their data, so any renaming inside writeImportedPatch shows
            // in this patch; writtenTo is the file actually written.
            written.emplace_back (patch, writtenTo);

            if (job->onPatchWritten != nullptr)
                job->onPatchWritten (run);
        }
        else
        {
            unwritten.add (name.quoted());
        }
    }

    if (! unconverted.isEmpty())
        report ("These legacy presets could not be converted: " + unconverted.joinIntoString (", ") + ".");

    if (! unwritten.isEmpty())
        report ("These converted presets could not be saved into " + target.quoted() + ": " + unwritten.joinIntoString (", ") + ".");

    library->rebuild (run, job->directories, job->scanList, job->filter);

    // After the rebuild, which finds only what the directory list holds: a
    // patch written into a folder outside it keeps its entry, as one saved
    // there does (the others have theirs from the rebuild already).
    addWritten();
}

bool Lyrn2_PatchManager::writeImportedPatch (juce::ValueTree patch, juce::File file, TakenNames& taken, juce::File* writtenTo)
{
    auto metadata = patch.getChildWithName ("metadata");

    if (! metadata.isValid() || file == juce::File())
        return false;

    if (file.exists())
    {
        // An existing file is never replaced: with Pad.xml present the file becomes Pad (2).xml
        // and the name Pad (2).
        file = file.getNonexistentSibling();
        metadata.setProperty ("name", file.getFileNameWithoutExtension(), nullptr);
    }

    // A taken name gets the first free number from 1: with Pad and Pad (1) taken, the patch is
    // named Pad (2).
    if (taken.contains (metadata["name"].toString()))
    {
        const auto base = metadata["name"].toString();

        for (int n = 1;; ++n)
        {
            const auto numbered = base + " (" + juce::String (n) + ")";

            if (! taken.contains (numbered))
            {
                metadata.setProperty ("name", numbered, nullptr);
                break;
            }
        }
    }

    if (! writePatchFile (patch, file))
        return false;

    taken.add (metadata["name"].toString());

    if (writtenTo != nullptr)
        *writtenTo = file;

    return true;
}
