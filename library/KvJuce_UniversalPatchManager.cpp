/*
 * Loads patch files into the processor's parameters, writes the current state back as patch files,
 * keeps the browser's props tree, and answers the metadata library. A load runs patchSelected →
 * loadPatchFile → readPatchToLoad → readPatchFile (parse, then findPatchProblem) →
 * applyLoadedPatch, which sets the path before applyPatch writes the parameter values and
 * setCurrentPatch tells the listeners. A save runs findSaveTarget → makePatchToSave →
 * savePatchToFile, which writes through a temporary file, records the write with the library and
 * saves the library file. The library is shared with the browser, and this manager listens to it
 * from construction to destruction.
 */
#include "library/KvJuce_UniversalPatchManager.h"
#include "core/SafeXml.h"

#include "core/CompressedValueTree.h"
#include "core/FileReplace.h"
#include "core/NumberText.h"
#include "core/ProcessorParameterBase.h"
#include "library/PatchNameRule.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <optional>

namespace
{
bool isMessageThread()
{
    // False when no message manager exists, so such a caller takes setCurrentPatch's asynchronous
    // path rather than calling the listeners directly.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}

/** The number a "value" attribute holds, when it is one and finite in single
    precision; text is read with a point whatever the locale. */
std::optional<float> finiteValue (const juce::var& value)
{
    std::optional<double> number;

    // Numeric and bool vars are read as numbers (true gives 1.0); only other vars go through text
    // parsing.
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        number = static_cast<double> (value);
    else
        number = corvane::parseNumber (value.toString());

    if (! number.has_value())
        return std::nullopt;

    // The double is narrowed before the check, so a value beyond float's range, such as 1e39,
    // becomes infinite and is refused, as is NaN.
    const auto f = static_cast<float> (*number);
    return std::isfinite (f) ? std::optional<float> (f) : std::nullopt;
}
} // namespace

//==============================================================================
KvJuce_UniversalPatchManager::KvJuce_UniversalPatchManager (juce::AudioProcessorValueTreeState& parameterTree,
                                                            juce::Array<juce::File> directories,
                                                            juce::Array<juce::File> defaultDirectories,
                                                            juce::File settingsFile,
                                                            juce::File libraryFile,
                                                            std::unique_ptr<KvJuce_UPB_MDL_Manager> metadataLibrary,
                                                            std::function<bool (juce::File)> legacy)
    : propsFile (std::move (settingsFile)),
      directoryList (std::move (directories)),
      defaultDirectoryList (std::move (defaultDirectories)),
      browserState (loadUPBProps (defaultDirectoryList.size() > 1 ? defaultDirectoryList[1].getFullPathName() : juce::String())),
      undoManager (parameterTree.undoManager),
      library (std::move (metadataLibrary)),
      programChangeReceiver (browserState),
      parameters (parameterTree),
      legacyFilter (std::move (legacy))
{
    // Every method dereferences library without a check, so the manager cannot work without one.
    jassert (library != nullptr);

    // The library gets its file pattern before it is loaded or scanned below.
    setPatchFileWildcard();

    programChangeReceiver.callback = [this] (const juce::String& name)
    {
        // A program change that names the patch already loaded does nothing; otherwise selecting
        // with notify true makes the library call patchSelected, which loads the file.
        if (name.isNotEmpty() && name != getCurrentPatchName())
            library->selectPatch (name, true);
    };

    // The library keeps a pointer to this member, not a copy, so later edits to directoryList
    // reach it and the list must live as long as the library.
    library->setDirectoryList (&directoryList);
    library->setErrorChannel (&errors);

    // A missing library file is rebuilt from the patch folders, and so is a
    // damaged one (a copy of it kept): an instance never starts empty. So is
    // one built before the factory content was installed or updated (a host
    // may scan the plug-in first), or installing it would never show.
    // Folders listed since the library was built (the instance that added
    // them went before it scanned them) are scanned now; a folder taken off
    // the list needs the rebuild that drops its patches.
    juce::Array<juce::File> unscanned;

    if (! library->loadLibrary())
    {
        // A file that exists yet did not load was damaged, so only that case is reported; a
        // missing file is rebuilt silently.
        const auto damaged = libraryFile.existsAsFile();
        // With no run, the rebuild scans on this thread and is finished before construction goes
        // on.
        library->rebuild (nullptr, directoryList, scanList, legacyFilter);

        if (damaged)
            report ("The patch library was rebuilt from the patch folders.");
    }
    else if (library->isOutOfDateWith (directoryList) || ! library->findUnscannedFolders (directoryList, unscanned))
    {
        library->rebuild (nullptr, directoryList, scanList, legacyFilter);
    }
    else if (! unscanned.isEmpty())
    {
        // Only the newly listed folders are read, which costs less than a rebuild.
        library->scanAddedFolders (unscanned, directoryList, legacyFilter);
    }

    // libraryTree is a juce::ValueTree copy, so it shares the library's tree data rather than
    // duplicating it.
    library->addListener (this);
    libraryTree = library->getLibraryTree();
}

KvJuce_UniversalPatchManager::~KvJuce_UniversalPatchManager()
{
    // A job the browser left running finishes before what it uses goes, and
    // what it delivered reaches the library and its file.
    library->getBackgroundWork().finish();
    // The background work is finished first, because its jobs may still call the library and
    // deliver results; the listener, the program-change callback and any queued patchLoaded are
    // dropped after it.
    library->removeListener (this);
    programChangeReceiver.callback = nullptr;
    cancelPendingUpdate();
}

void KvJuce_UniversalPatchManager::addListener (Listener* listener)
{
    // A null listener is ignored.
    if (listener != nullptr)
        listeners.add (listener);
}

void KvJuce_UniversalPatchManager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

//==============================================================================
namespace
{
/** The first attribute that an element of the document names twice, as
    "element/attribute", or an empty string. JUCE's parser keeps both, a tree
    would load the first and save one: such a file is not a patch we can keep. */
juce::String findRepeatedAttribute (const juce::XmlElement& root)
{
    // An explicit stack walks the tree depth first, so a deeply nested document does not deepen
    // the call stack.
    std::vector<const juce::XmlElement*> pending { &root };

    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();

        // Each attribute is compared with all before it; for attributes a, b, a the match at i =
        // 2, j = 0 returns "tag/a".
        for (int i = 1; i < element->getNumAttributes(); ++i)
            for (int j = 0; j < i; ++j)
                if (element->getAttributeName (i) == element->getAttributeName (j))
                    return element->getTagName() + "/" + element->getAttributeName (i);

        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }

    return {};
}
} // namespace

juce::String KvJuce_UniversalPatchManager::findPatchProblem (const juce::XmlElement& root)
{
    // The reason returned is a phrase that readPatchFile puts after "could not be read: ".
    if (! root.hasTagName ("patch") || root.getChildByName ("parameter_data") == nullptr)
        return "it is not a patch (it has no \"patch\" element with \"parameter_data\")";

    if (const auto repeated = findRepeatedAttribute (root); repeated.isNotEmpty())
        return "the attribute \"" + repeated + "\" appears twice";

    return {};
}

// On failure the tree returned is invalid and error holds a full sentence naming the file; on
// success error is left untouched.
juce::ValueTree KvJuce_UniversalPatchManager::readPatchFile (const juce::File& file, juce::String& error)
{
    const auto quoted = "\"" + file.getFullPathName() + "\"";
    juce::String reason;
    const auto xml = corvane::parseXmlFile (file, reason);

    if (xml == nullptr)
    {
        error = "The patch file " + quoted + " could not be read: " + reason + ".";
        return {};
    }

    if (const auto problem = findPatchProblem (*xml); problem.isNotEmpty())
    {
        error = "The patch file " + quoted + " could not be read: " + problem + ".";
        return {};
    }

    // Only a document that passed both checks is turned into a tree.
    return corvane::xmlToTree (*xml);
}

void KvJuce_UniversalPatchManager::loadPatchFile (const juce::String& path)
{
    // An unusable path or an unreadable file leaves the current patch and path as they were.
    const auto patch = readPatchToLoad (path);

    if (! patch.isValid())
        return;

    applyLoadedPatch (patch, path);
}

juce::ValueTree KvJuce_UniversalPatchManager::readPatchToLoad (const juce::String& path)
{
    // An empty, relative or missing path is refused without a report; only an existing file that
    // fails to read is reported.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return {};

    juce::String error;
    auto patch = readPatchFile (juce::File (path), error);

    if (! patch.isValid())
        report (error);

    return patch;
}

void KvJuce_UniversalPatchManager::applyLoadedPatch (const juce::ValueTree& patch, const juce::String& path)
{
    // The path is current before the listeners hear of the patch, so that they
    // read the file they were told about.
    currentPatchPath = path;
    applyPatch (patch);
}

void KvJuce_UniversalPatchManager::applyPatch (const juce::ValueTree& patch)
{
    // For a tree of type "STATE" the path comes from the library entry named in its metadata, and
    // is empty when no entry has that name.
    if (patch.hasType ("STATE"))
    {
        // Kept, the path would name the file loaded before the restore (the
        // factory patch at construction), and a quick save would write there.
        const auto name = patch.getChildWithName ("metadata")["name"].toString();
        const auto entry = name.isNotEmpty() ? libraryTree.getChildWithProperty ("name", name) : juce::ValueTree();
        currentPatchPath = entry["path"].toString();
    }

    // A patchLoaded still queued from an earlier asynchronous setCurrentPatch is dropped so that
    // it cannot arrive after patchAboutToLoad.
    cancelPendingUpdate();
    listeners.call ([] (Listener& l) { l.patchAboutToLoad(); });

    // While an undo or redo runs, the parameters and onPatchApplied are left alone; only the
    // current patch copy below changes.
    if (undoManager == nullptr || ! undoManager->isPerformingUndoRedo())
    {
        applyParameterValues (patch.getChildWithName ("parameter_data"));
        onPatchApplied (patch);
    }

    setCurrentPatch (patch);
}

void KvJuce_UniversalPatchManager::setCurrentPatch (const juce::ValueTree& patch)
{
    // currentPatch is created once and then refilled in place, so every tree that shares it sees
    // each new patch.
    if (! currentPatch.isValid())
        currentPatch = createEmptyPatch();

    // When patch is currentPatch itself, a copy is taken first so that the source is not the tree
    // being cleared and refilled.
    const auto source = patch == currentPatch ? patch.createCopy() : patch;
    currentPatch.copyPropertiesAndChildrenFrom (source, nullptr);
    // Refilling replaces the children, so the metadata reference is taken again from the new
    // child.
    currentMetadata = currentPatch.getChildWithName ("metadata");

    // On the message thread the listeners hear of the patch before this returns; from any other
    // thread they hear later through the async update.
    if (isMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void KvJuce_UniversalPatchManager::handleAsyncUpdate()
{
    // Cancelled here too, so that a direct call is not followed by a queued duplicate patchLoaded.
    cancelPendingUpdate();
    listeners.call ([] (Listener& l) { l.patchLoaded(); });
}

void KvJuce_UniversalPatchManager::patchSelected (juce::ValueTree& entry)
{
    // The library calls this when an entry is selected; an entry without a usable path loads
    // nothing.
    loadPatchFile (entry["path"].toString());
}

//==============================================================================
void KvJuce_UniversalPatchManager::onPatchSaving (juce::ValueTree, juce::ValueTree) {}
// Hooks with nothing to do here; a derived manager can override them.
void KvJuce_UniversalPatchManager::onPatchApplied (juce::ValueTree) {}
void KvJuce_UniversalPatchManager::importLegacyPatches (KvJuce_TaskRun*, juce::String) {}

KvJuce_TaskRun::Work KvJuce_UniversalPatchManager::prepareLegacyImport (juce::String folder)
{
    // The work captures this and a copy of folder, and passes its run on so that the import can
    // report progress.
    return [this, folder] (KvJuce_TaskRun& run) { importLegacyPatches (&run, folder); };
}
juce::StringArray KvJuce_UniversalPatchManager::getDefaultPatchNames() { return { "Init" }; }

void KvJuce_UniversalPatchManager::setPatchFileWildcard()
{
    // Matches the ".xml" extension that getPatchFileFor gives saved patches.
    library->setPatchFileWildcard ("*.xml");
}

juce::ValueTree KvJuce_UniversalPatchManager::getParameterData()
{
    // What the parameter tree holds once flushed, read from the parameters
    // themselves: a flush records undo steps, and the undo manager belongs to
    // the message thread, while hosts ask for state from threads of their own.
    // The tree keeps its children in the order of their IDs.
    std::vector<juce::RangedAudioParameter*> hosted;

    // Only ranged parameters that the parameter tree holds under their own ID are kept; a
    // processor parameter the tree does not own under that ID is left out.
    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (parameters.getParameter (ranged->paramID) == ranged)
                hosted.push_back (ranged);

    // A case-sensitive order of IDs, so "cutoff" comes before "gain" whatever order the processor
    // lists them in.
    std::sort (hosted.begin(), hosted.end(), [] (const auto* a, const auto* b) { return a->paramID.compare (b->paramID) < 0; });

    juce::ValueTree data ("parameter_data");

    for (const auto* p : hosted)
        data.appendChild (juce::ValueTree ("PARAM", { { "id", p->paramID },
                                                      { "value", p->convertFrom0to1 (p->getValue()) } }),
                          nullptr);

    return data;
}

void KvJuce_UniversalPatchManager::applyParameterValues (const juce::ValueTree& parameterData)
{
    // Blocked parameters are set as well; only applyValues with skipBlocked true leaves them out.
    applyValues (parameterData, false);
}

void KvJuce_UniversalPatchManager::applyValues (const juce::ValueTree& parameterData, bool skipBlocked)
{
    // During an undo or redo no parameter is set and nothing is reported.
    if (undoManager != nullptr && undoManager->isPerformingUndoRedo())
        return;

    juce::StringArray skipped;

    for (const auto& child : parameterData)
    {
        // A PARAM whose ID names no parameter is passed over without a report.
        auto* parameter = parameters.getParameter (child["id"].toString());

        if (parameter == nullptr)
            continue;

        if (skipBlocked)
            if (auto* blockable = dynamic_cast<corvane::ProcessorParameterBase*> (parameter); blockable != nullptr && blockable->isBlocked())
                continue;

        // Text that is no number, or no finite one, never reaches the sound engine.
        const auto value = finiteValue (child["value"]);

        if (! value.has_value())
        {
            skipped.add (parameter->getParameterID());
            continue;
        }

        // The value is snapped into the range and then normalised: with a linear range from 0 to
        // 10 and an interval of 1, 3.4 becomes 3 and is set as 0.3, while 12 becomes 10 and is set
        // as 1.0.
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (*value)));
    }

    // One report lists every parameter skipped, rather than one report each.
    if (! skipped.isEmpty())
        report ("The patch holds values that are not numbers for " + skipped.joinIntoString (", ")
                + "; those parameters were left as they were.");
}

//==============================================================================
juce::ValueTree KvJuce_UniversalPatchManager::createDefaultMetadata()
{
    // Every field exists, empty by default, so later reads never miss a property; favourite is
    // stored in the file as the text "0", while library entries hold 1 or 0.
    juce::ValueTree metadata ("metadata");
    metadata.setProperty ("name", "", nullptr);
    metadata.setProperty ("author", "", nullptr);
    metadata.setProperty ("collection", "", nullptr);
    metadata.setProperty ("notes", "", nullptr);
    metadata.setProperty ("category", "", nullptr);
    metadata.setProperty ("types", "", nullptr);
    metadata.setProperty ("timbres", "", nullptr);
    metadata.setProperty ("favourite", "0", nullptr);
    metadata.setProperty ("instrument", "Lyrn IV", nullptr);
    return metadata;
}

juce::ValueTree KvJuce_UniversalPatchManager::createEmptyPatch()
{
    // The shape findPatchProblem asks for: a "patch" root with a "parameter_data" child, here
    // after the metadata.
    juce::ValueTree patch ("patch");
    patch.appendChild (createDefaultMetadata(), nullptr);
    patch.appendChild (juce::ValueTree ("parameter_data"), nullptr);
    return patch;
}

void KvJuce_UniversalPatchManager::parseUserInputtedMetadata (juce::ValueTree& patch, juce::ValueTree input)
{
    auto metadata = patch.getChildWithName ("metadata");

    // The tag slots key0 to key9 are joined with a trailing comma each: types0 "Pad" and types2
    // "Lead" give "Pad,Lead,".
    for (auto* key : { "types", "timbres" })
    {
        juce::String joined;

        for (int i = 0; i < 10; ++i)
        {
            const juce::Identifier slot (juce::String (key) + juce::String (i));
            const auto tag = input[slot].toString();

            if (tag.isNotEmpty())
                joined << tag << ",";

            // The slot properties are removed so that the copy loop below does not write them into
            // the metadata.
            input.removeProperty (slot, nullptr);
        }

        // Set even when empty; the copy loop below then skips it, so the default stays.
        input.setProperty (key, joined, nullptr);
    }

    for (int i = 0; i < input.getNumProperties(); ++i)
    {
        const auto name = input.getPropertyName (i);
        const auto text = input[name].toString();

        // "path" never reaches the file, and an empty input never overwrites a metadata default.
        if (name != juce::Identifier ("path") && text.isNotEmpty())
            metadata.setProperty (name, text, nullptr);
    }
}

//==============================================================================
juce::String KvJuce_UniversalPatchManager::makeLegalPatchName (const juce::String& name)
{
    return PatchNameRule::check (name).name;
}

juce::File KvJuce_UniversalPatchManager::getPatchFileFor (const juce::String& name, const juce::String& folder)
{
    // Empty when the rule finds no usable name or the folder is not an absolute path.
    const auto legal = makeLegalPatchName (name);

    if (legal.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return {};

    const juce::File target (folder);
    const auto file = target.getChildFile (legal + ".xml");
    // The parent check refuses a name that would put the file anywhere but directly in the folder:
    // a name "a/b" would give folder/a/b.xml, whose parent is folder/a.
    return file.getParentDirectory() == target ? file : juce::File();
}

bool KvJuce_UniversalPatchManager::writePatchFile (const juce::ValueTree& patch, const juce::File& file)
{
    const auto xml = corvane::treeToXml (patch);

    // The parent folder is created when it is missing; a tree that yields no XML, or an empty
    // file, writes nothing.
    if (xml == nullptr || file == juce::File() || ! file.getParentDirectory().createDirectory())
        return false;

    // The XML goes to a temporary file beside the target; the inner block closes the stream before
    // the replace, and a failed write leaves the old file unchanged.
    juce::TemporaryFile temp (file);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return false;

        xml->writeTo (out);
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return corvane::replaceWithTemporary (temp);
}

juce::File KvJuce_UniversalPatchManager::findSaveTarget (const juce::String& name, const juce::String& folder)
{
    // Only an unusable name or folder gives an empty file here; the existing file's state is not
    // looked at.
    const auto file = getPatchFileFor (name, folder);

    if (file == juce::File())
    {
        const auto rule = PatchNameRule::check (name);
        // An unusable name reports the rule's own message; a usable name that still gives no file
        // blames the folder.
        report (rule.isUsable() ? "The patch " + rule.name.quoted() + " cannot be saved into " + folder.quoted() + "." : rule.message);
    }

    return file;
}

bool KvJuce_UniversalPatchManager::prepareSaveFolder (const juce::File& folder)
{
    // An existing folder is accepted as it is; a missing one is created only when it is the
    // default list's entry 1, so any other missing folder returns false.
    if (folder.isDirectory())
        return true;

    if (folder == juce::File() || defaultDirectoryList.size() < 2 || folder != defaultDirectoryList.getReference (1))
        return false;

    return folder.createDirectory().wasOk() && folder.isDirectory();
}

juce::ValueTree KvJuce_UniversalPatchManager::makePatchToSave (juce::ValueTree input)
{
    auto patch = createEmptyPatch();
    // The metadata is read from a copy, so the caller's input keeps its tag slots for
    // onPatchSaving below.
    parseUserInputtedMetadata (patch, input.createCopy());
    patch.getChildWithName ("parameter_data").copyPropertiesAndChildrenFrom (getParameterData(), nullptr);
    onPatchSaving (patch, input);
    return patch;
}

bool KvJuce_UniversalPatchManager::savePatch (juce::ValueTree input, const juce::String& folder)
{
    const auto file = findSaveTarget (input["name"].toString(), folder);

    if (file == juce::File())
        return false;

    auto patch = makePatchToSave (input);
    // The stored name is the file's, which is the legal form of the requested name and may differ
    // from it.
    patch.getChildWithName ("metadata").setProperty ("name", file.getFileNameWithoutExtension(), nullptr);
    return savePatchToFile (patch, file);
}

bool KvJuce_UniversalPatchManager::savePatchToFile (const juce::ValueTree& patch, const juce::File& file)
{
    // The factory fingerprint line is taken before the write, so that recordOwnWrite can move the
    // record from the old file to the new one.
    const auto before = library->describeFactoryFile (file);

    if (! writePatchFile (patch, file))
    {
        report ("The patch \"" + patch.getChildWithName ("metadata")["name"].toString() + "\" could not be saved to \""
                + file.getFullPathName() + "\".");
        return false;
    }

    const auto previous = currentPatchPath;
    // The listeners hear patchLoaded here even for a save; patchSaved follows only when the save
    // went over the file that was loaded.
    setCurrentPatch (patch);
    // The library reads the file back, and its file then has the entry, whoever started the save.
    library->addPatchFile (file);
    library->recordOwnWrite (before, file);
    // Whoever asked for the save, the library file has the patch now.
    library->saveLibrary();

    // Saving over the loaded file keeps the path; saving anywhere else makes the new file the
    // current one, so that a later quick save writes there.
    if (previous == file.getFullPathName())
    {
        // A patchLoaded still queued from setCurrentPatch off the message thread is dropped,
        // leaving patchSaved as the only notice.
        cancelPendingUpdate();
        listeners.call ([] (Listener& l) { l.patchSaved(); });
    }
    else
    {
        currentPatchPath = file.getFullPathName();
    }

    return true;
}

juce::ValueTree KvJuce_UniversalPatchManager::readEntryWithCollection (const juce::ValueTree& entry)
{
    // The patch comes from the entry's own file with the entry's collection put into its metadata;
    // the tree is invalid when the path is unusable or the file does not parse.
    const auto path = entry["path"].toString();

    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return {};

    auto xml = corvane::parseXmlFile (juce::File (path));

    if (xml == nullptr)
        return {};

    auto patch = corvane::xmlToTree (*xml);
    patch.getChildWithName ("metadata").setProperty ("collection", entry["collection"], nullptr);
    return patch;
}

bool KvJuce_UniversalPatchManager::copyPatchToFolder (const juce::ValueTree& entry, const juce::String& folder)
{
    const auto patch = readEntryWithCollection (entry);

    if (! patch.isValid())
        return false;

    // The copy is named after the entry, not the file, and the write goes through the same
    // temporary-file replace as a save.
    const auto file = getPatchFileFor (entry["name"].toString(), folder);

    if (file == juce::File() || ! writePatchFile (patch, file))
    {
        report ("The patch \"" + entry["name"].toString() + "\" could not be written into \"" + folder + "\".");
        return false;
    }

    return true;
}

bool KvJuce_UniversalPatchManager::rewriteCollection (const juce::ValueTree& entry)
{
    const auto patch = readEntryWithCollection (entry);

    if (! patch.isValid())
        return false;

    // The entry's own file: its name need not be the patch's, and another
    // file may carry the patch's name.
    const juce::File file (entry["path"].toString());

    // The file is rewritten in place with the entry's collection.
    if (! writePatchFile (patch, file))
    {
        report ("The patch \"" + entry["name"].toString() + "\" could not be rewritten in \"" + file.getFullPathName() + "\".");
        return false;
    }

    return true;
}

juce::String KvJuce_UniversalPatchManager::setPatchFavourite (const juce::ValueTree& entry, bool favourite)
{
    // The patch's name is returned when the mark was written, and an empty string on any failure.
    const auto path = entry["path"].toString();

    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return {};

    // A file we cannot read back whole is left as it is: rewritten, it would
    // lose what we did not understand.
    const juce::File file (path);
    juce::String error;
    auto patch = readPatchFile (file, error);
    auto metadata = patch.getChildWithName ("metadata");

    if (! metadata.isValid())
    {
        report (patch.isValid() ? "The patch file \"" + path + "\" has no metadata; its favourite mark was not changed." : error);
        return {};
    }

    // The file holds the mark as text "1" or "0", while the library entries below take the number
    // 1 or 0.
    const auto flag = favourite ? "1" : "0";
    metadata.setProperty ("favourite", flag, nullptr);
    const auto name = metadata["name"].toString();
    // Taken before the write so that the record moves from the old content to the new.
    const auto before = library->describeFactoryFile (file);

    if (! writePatchFile (patch, file))
    {
        report ("The favourite mark of \"" + name + "\" could not be saved to \"" + path + "\".");
        return {};
    }

    // A heart on a factory patch is no change from outside: the next start
    // must not rebuild the library for it.
    library->recordOwnWrite (before, file);

    // The entry is found by the metadata's name, which the file holds and which need not match the
    // file's name.
    if (auto listed = libraryTree.getChildWithProperty ("name", name); listed.isValid())
        listed.setProperty ("favourite", favourite ? 1 : 0, nullptr);

    // Only the current patch's own flag follows: a row's heart on another
    // patch must not mark the patch that is loaded.
    if (name == getCurrentPatchName())
    {
        currentMetadata.setProperty ("favourite", flag, nullptr);

        if (auto selected = library->getSelectedEntry(); selected.isValid() && selected["name"].toString() == name)
            selected.setProperty ("favourite", favourite ? 1 : 0, nullptr);
    }

    // The library file is written only after both the patch file and the entries have changed.
    library->saveLibrary();
    return name;
}

ThreadTasks::RenameCollectionTask::Library KvJuce_UniversalPatchManager::getRenameAccess()
{
    // The weak reference makes the library callback do nothing once the library has gone; the
    // factory folder is captured by value for use from any thread.
    const juce::WeakReference<KvJuce_UPB_MDL_Manager> weakLibrary (library.get());
    const auto factoryFolder = directoryList.isEmpty() ? juce::File() : directoryList.getFirst();

    return { libraryTree,
             [this] (const juce::ValueTree& entry) { return rewriteCollection (entry); },
             [factoryFolder] (const juce::File& file) { return KvJuce_UPB_MDL_Manager::describeFactoryFile (factoryFolder, file); },
             [weakLibrary] (const std::function<void (juce::ValueTree&)>& change, const ThreadTasks::RenameCollectionTask::FileChanges& files)
             {
                 if (auto* lib = weakLibrary.get())
                 {
                     // The change is applied to the live tree first, then each file change is
                     // recorded, then the library file is saved with both.
                     change (lib->getLibraryTree());

                     for (const auto& [before, after] : files)
                         lib->recordOwnChange (before, after);

                     lib->saveLibrary();
                 }
             } };
}

//==============================================================================
void KvJuce_UniversalPatchManager::selectPatchByName (const juce::String& name)
{
    // Selection goes through the library, which calls patchSelected to load the file.
    library->selectPatch (name, true);
}

void KvJuce_UniversalPatchManager::stepPatch (int delta)
{
    // Nothing happens until a patch with a name has been loaded.
    const auto name = getCurrentPatchName();

    if (name.isEmpty())
        return;

    if (browseList.isValid())
    {
        const auto index = browseList.indexOf (browseList.getChildWithName (name)) + delta;

        // Browse-list children are typed by patch name; without the validity check, a current
        // patch missing from the list (index -1) with delta 1 would jump to index 0.
        if (browseList.getChildWithName (name).isValid() && juce::isPositiveAndBelow (index, browseList.getNumChildren()))
            selectPatchByName (browseList.getChild (index).getType().toString());

        return;
    }

    const auto entry = libraryTree.getChildWithProperty ("name", name);

    if (! entry.isValid())
        return;

    const auto index = libraryTree.indexOf (entry) + delta;

    // Steps past either end do nothing: at index 0 with delta -1 the index is -1 and nothing is
    // selected.
    if (index < 0 || index >= libraryTree.getNumChildren())
        return;

    selectPatchByName (libraryTree.getChild (index)["name"].toString());
}

juce::String KvJuce_UniversalPatchManager::getCurrentPatchName() const
{
    // Empty before any patch has been applied.
    return currentMetadata["name"].toString();
}

void KvJuce_UniversalPatchManager::rebuildLibrary (KvJuce_TaskRun* run)
{
    // The members are passed, so the rebuild fills this manager's scanList.
    library->rebuild (run, directoryList, scanList, legacyFilter);
}

KvJuce_TaskRun::Work KvJuce_UniversalPatchManager::prepareLibraryRebuild()
{
    // The folders and the filter are copied, so the worker reads its own copies while the list may
    // change; mutable, because rebuild takes non-const references.
    return [this, folders = directoryList, filter = legacyFilter] (KvJuce_TaskRun& run) mutable
    {
        juce::Array<juce::File> scanned;
        // The folders scanned by this run stay local and are dropped when the work ends.
        library->rebuild (&run, folders, scanned, filter);
    };
}

//==============================================================================
juce::ValueTree KvJuce_UniversalPatchManager::createDefaultUPBProps (const juce::String& lastSaveFolder) const
{
    juce::ValueTree props ("UPB_Props");

    juce::ValueTree directories ("GlobalDirectoryList");
    // Each default folder becomes a property Dir0, Dir1 and so on in list order.
    for (int i = 0; i < defaultDirectoryList.size(); ++i)
        directories.setProperty ("Dir" + juce::String (i), defaultDirectoryList[i].getFullPathName(), nullptr);
    props.appendChild (directories, nullptr);

    juce::ValueTree slots ("ProgChangeSlots");
    // 128 slots Slot1 to Slot128, one for each MIDI program number 0 to 127 by index, each
    // starting as "Empty".
    for (int i = 1; i <= 128; ++i)
        slots.appendChild (juce::ValueTree ("Slot" + juce::String (i), { { "assigned_patch", "Empty" }, { "path", "" } }), nullptr);
    props.appendChild (slots, nullptr);

    props.appendChild (juce::ValueTree ("AndOrStates", { { "typeAndFilterState", "or" }, { "timbreAndFilterState", "or" } }), nullptr);
    props.appendChild (juce::ValueTree ("QsConfimationState", { { "state", true } }), nullptr);
    props.appendChild (juce::ValueTree ("ProgChangeOverwriteState", { { "state", true } }), nullptr);
    // 4 sorts by name with no item of the sort menu ticked.
    props.appendChild (juce::ValueTree ("PatchSortState", { { "id", 4 } }), nullptr);
    props.appendChild (juce::ValueTree ("LastDirectorySaved", { { "state", lastSaveFolder } }), nullptr);
    return props.createCopy();
}

std::shared_ptr<juce::ValueTree> KvJuce_UniversalPatchManager::loadUPBProps (const juce::String& lastSaveFolder) const
{
    // The props live under a "UPB_Props" child of the compressed file; a missing or unreadable
    // file yields an invalid child and the defaults are used.
    const auto stored = corvane::loadCompressedValueTree (propsFile).getChildWithName ("UPB_Props");

    const auto defaults = createDefaultUPBProps (lastSaveFolder);

    if (! stored.isValid())
        return std::make_shared<juce::ValueTree> (defaults);

    // A stored tree is copied and completed, so children or properties it lacks come from the
    // defaults.
    auto props = stored.createCopy();
    completeUPBProps (props, defaults);
    return std::make_shared<juce::ValueTree> (props);
}

void KvJuce_UniversalPatchManager::completeUPBProps (juce::ValueTree& props, const juce::ValueTree& defaults)
{
    // A damaged or older props file may lack children: without them the
    // confirmations would read false and program changes find no slots.
    for (const auto& standard : defaults)
    {
        // Children are matched by type; a missing one is added whole, at the end.
        auto child = props.getChildWithName (standard.getType());

        if (! child.isValid())
        {
            props.appendChild (standard.createCopy(), nullptr);
            continue;
        }

        // The folders are the user's list, rewritten from it whenever asked for.
        if (standard.hasType ("GlobalDirectoryList"))
            continue;

        // Only properties that are missing get the default, so stored values are never
        // overwritten.
        for (int i = 0; i < standard.getNumProperties(); ++i)
            if (const auto key = standard.getPropertyName (i); ! child.hasProperty (key))
                child.setProperty (key, standard[key], nullptr);

        // Slots go by name; a missing one comes back empty, in its place.
        for (int i = 0; i < standard.getNumChildren(); ++i)
            if (const auto slot = standard.getChild (i); ! child.getChildWithName (slot.getType()).isValid())
                child.addChild (slot.createCopy(), juce::jmin (i, child.getNumChildren()), nullptr);
    }
}

static void replaceDirectoryList (juce::ValueTree& props, const juce::Array<juce::File>& directoryList)
{
    // The list is built fresh, so entries that were removed do not linger: a list shrunk from
    // three folders to two loses Dir2.
    juce::ValueTree directories ("GlobalDirectoryList");

    for (int i = 0; i < directoryList.size(); ++i)
        directories.setProperty ("Dir" + juce::String (i), directoryList[i].getFullPathName(), nullptr);

    // The rebuilt child is appended, so the folder list ends up as the last child of props.
    props.removeChild (props.getChildWithName ("GlobalDirectoryList"), nullptr);
    props.appendChild (directories, nullptr);
}

void KvJuce_UniversalPatchManager::writeDirectoryList()
{
    // The live props take the current list in place of whatever they held.
    replaceDirectoryList (*browserState, directoryList);
}

juce::ValueTree KvJuce_UniversalPatchManager::copyUPBPropsForSaving() const
{
    // Only the copy gets the current list; the live props are left as they are.
    auto copy = browserState->createCopy();
    replaceDirectoryList (copy, directoryList);
    return copy;
}

std::shared_ptr<juce::ValueTree>& KvJuce_UniversalPatchManager::getUPBProps()
{
    // Each request completes the live props and rewrites their folder list before handing out the
    // shared pointer, so callers always see every child and the current list.
    completeUPBProps (*browserState, createDefaultUPBProps (defaultDirectoryList.size() > 1 ? defaultDirectoryList[1].getFullPathName() : juce::String()));
    writeDirectoryList();
    return browserState;
}
