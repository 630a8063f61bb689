/*
 * Keeps the sample banks found in "*.cpt2" archives under the bank folders, and loads each of two
 * layers' chosen bank. scanAndBuild builds an immutable Scan of archives, problems and
 * catalogue-matched banks. init publishes it under scanLock and copies it into the library and
 * selection trees on the message thread. Setting a "selected-a" or "selected-b" flag in those
 * trees starts a job on the single pool thread, which reads the samples and swaps them into the
 * layer. Listeners are called without the lock held, and the alive flag stops callbacks and jobs
 * once destruction has begun.
 */
#include "library/Lyrn2_BankManager.h"
#include "core/MessageThreadUndo.h"

#include "core/CompressedValueTree.h"
#include "core/DataFolders.h"
#include "core/ErrorChannel.h"
#include "core/FolderWalk.h"
#include "core/Trash.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace
{
bool isSampleName (const juce::String& name)
{
    // The test is case-sensitive, so an entry ending ".WAV" is not taken as a sample.
    return name.endsWith (".aif") || name.endsWith (".wav");
}

// The first child in order with that exact path, or an invalid tree when none has it.
juce::ValueTree firstBankWithPath (const juce::ValueTree& banks, const juce::String& path)
{
    for (const auto& bank : banks)
        if (bank.getProperty ("path").toString() == path)
            return bank;

    return {};
}

// With no message manager there is no thread to post to, so the caller's thread counts as the
// right one.
bool onMessageThreadOrWithout()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}

const juce::Identifier selectedA { "selected-a" }, selectedB { "selected-b" };

// Any layer other than 1 maps to layer A's flag.
const juce::Identifier& flagFor (int layer) { return layer == 1 ? selectedB : selectedA; }

// The first bank carrying the layer's flag; an invalid tree when the layer has none selected.
juce::ValueTree selectedBankIn (const juce::ValueTree& library, int layer)
{
    return library.getChildWithProperty (flagFor (layer), true);
}

bool exitRequested (const juce::ThreadPoolJob& job)
{
    return job.shouldExit() || juce::Thread::currentThreadShouldExit();
}

/** A whole sample file, or null when it cannot be opened or reads short. */
std::unique_ptr<juce::MemoryBlock> readSampleFile (const Pellar4_kvlCPTFile& archive, const juce::String& name)
{
    auto in = archive.openEntry (name);

    if (in == nullptr)
        return {};

    // The whole entry is held in memory, sized from the stream's reported length.
    const auto size = (size_t) in->getSize();
    auto block = std::make_unique<juce::MemoryBlock> (size, false);
    size_t total = 0;

    // Reads 256 bytes at a time. A read returning less than asked for ends the loop, and a
    // negative count adds nothing to total.
    while (total < size)
    {
        const auto wanted = (int) juce::jmin ((size_t) 256, size - total);
        const auto n = in->read (static_cast<char*> (block->getData()) + total, wanted);
        total += (size_t) juce::jmax (0, n);

        if (n < wanted)
            break;
    }

    // The archive changed under us (truncated or replaced): the file is not whole.
    if (total != size)
        return {};

    return block;
}

/** Tells which thread runs it. */
class ThreadProbe : public juce::ThreadPoolJob
{
public:
    ThreadProbe() : juce::ThreadPoolJob ("ThreadProbe") {}

    JobStatus runJob() override
    {
        thread = juce::Thread::getCurrentThread();
        return jobHasFinished;
    }

    juce::Thread* thread = nullptr;
};
} // namespace

Lyrn2_BankManager::Lyrn2_BankManager (juce::StringArray folders, juce::UndoManager& undoManager)
    : undo (undoManager), bankFolders (std::move (folders))
{
    // A single thread, so bank loads run strictly one after another in queue order.
    pool = std::make_unique<juce::ThreadPool> (1, 0, juce::Thread::Priority::highest);

    {
        // Runs one probe job and waits for it, only to learn the pool's thread so the destructor
        // can stop that thread itself. The probe lives on the stack, which is why the pool is not
        // given ownership and the wait has no time limit.
        ThreadProbe probe;
        pool->addJob (&probe, false);
        pool->waitForJobToFinish (&probe, -1);
        poolThread = probe.thread;
    }

    // Nothing else sees the trees yet, so the first scan is applied here on
    // whatever thread builds the manager.
    auto first = scanAndBuild (bankFolders);
    scan = first;
    applyToTrees (*first);
    postLibraryChanged();

    // The trees are listened to only after the first apply, so filling them here starts no bank
    // load.
    library.addListener (this);
    selection.addListener (this);
}

Lyrn2_BankManager::~Lyrn2_BankManager()
{
    // Cleared first, so async callbacks already queued and jobs not yet begun see it and do
    // nothing.
    alive->store (false);
    stopTimer();
    library.removeListener (this);
    selection.removeListener (this);

    // Queued jobs go unrun; a running one stops at its next entry (or after the
    // listeners it is calling return) while everything it uses still exists.
    // However long that takes: the pool's own destructor gives up after a few
    // seconds and then kills the thread, which a loaded machine can reach.
    // The thread itself is waited for too, so that the pool finds it ended.
    pool->removeAllJobs (true, -1);

    if (poolThread != nullptr)
        poolThread->stopThread (-1);

    pool.reset();
}

//==============================================================================
void Lyrn2_BankManager::addListener (Listener* listener)
{
    const std::lock_guard<std::mutex> guard (listenerLock);
    // Adding a listener already present has no effect, so a listener is never called twice per
    // notice.
    listeners.addIfNotAlreadyThere (listener);
}

void Lyrn2_BankManager::removeListener (Listener* listener)
{
    std::unique_lock<std::mutex> guard (listenerLock);
    listeners.removeFirstMatchingValue (listener);

    const auto self = std::this_thread::get_id();
    // Blocks until no other thread is inside a call to this listener, so after it returns the
    // caller may destroy it. A call on the same thread, such as a listener removing itself from
    // its own callback, is not waited for, since waiting on it would never end.
    callEnded.wait (guard, [this, listener, self]
    {
        return std::none_of (callsInProgress.begin(), callsInProgress.end(), [listener, self] (const CallInProgress& c)
        {
            return c.listener == listener && c.thread != self;
        });
    });
}

void Lyrn2_BankManager::notifyListeners (const std::function<void (Listener&)>& call)
{
    // Last registered first; one removed during the sweep is skipped, one
    // added during it is not visited. The lock is let go for each call: a
    // decode on the pool thread must not hold up the message thread.
    juce::Array<Listener*> snapshot;

    {
        const std::lock_guard<std::mutex> guard (listenerLock);
        // The sweep works on a copy, so the list may change while calls run.
        snapshot = listeners;
    }

    const auto self = std::this_thread::get_id();

    for (int i = snapshot.size(); --i >= 0;)
    {
        auto* listener = snapshot.getUnchecked (i);

        {
            const std::lock_guard<std::mutex> guard (listenerLock);

            // Checked again under the lock just before each call, so a listener removed since the
            // copy was taken is not called.
            if (! listeners.contains (listener))
                continue;

            // The record is what removeListener waits on; it keys on thread as well, so two
            // threads may be calling one listener at once.
            callsInProgress.push_back ({ listener, self });
        }

        // Ends the call's record however the call returns.
        const struct CallRecord
        {
            Lyrn2_BankManager& manager;
            Listener* listener;
            std::thread::id thread;

            // Removes only this call's record and then wakes every waiter in removeListener, which
            // rechecks its own condition.
            ~CallRecord()
            {
                {
                    const std::lock_guard<std::mutex> guard (manager.listenerLock);
                    auto& calls = manager.callsInProgress;
                    const auto found = std::find_if (calls.begin(), calls.end(), [this] (const CallInProgress& c)
                    {
                        return c.listener == listener && c.thread == thread;
                    });

                    if (found != calls.end())
                        calls.erase (found);
                }

                manager.callEnded.notify_all();
            }
        } record { *this, listener, self };

        call (*listener);
    }
}

void Lyrn2_BankManager::postToListeners (std::function<void (Listener&)> call)
{
    // Without a message manager the call runs at once on this thread.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
    {
        notifyListeners (call);
        return;
    }

    // The copied token outlives the manager, so the queued call can test it without touching a
    // destroyed object.
    juce::MessageManager::callAsync ([this, token = alive, call = std::move (call)]
    {
        if (token->load())
            notifyListeners (call);
    });
}

void Lyrn2_BankManager::postLibraryChanged()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr)
    {
        notifyListeners ([] (Listener& l) { l.bankLibraryChanged(); });
        return;
    }

    juce::MessageManager::callAsync ([this, token = alive]
    {
        if (token->load())
            notifyListeners ([] (Listener& l) { l.bankLibraryChanged(); });
    });
}

juce::StringArray Lyrn2_BankManager::loadGlobalDirectoryList()
{
    juce::StringArray paths;

    for (auto& folder : corvane::loadGlobalDirectoryList())
        paths.add (folder.getFullPathName());

    return paths;
}

// Only the stored list changes: nothing is rescanned until init runs.
void Lyrn2_BankManager::setBankFolders (juce::StringArray folders)
{
    const std::lock_guard<std::mutex> guard (scanLock);
    bankFolders = std::move (folders);
}

juce::StringArray Lyrn2_BankManager::getBankFolders() const
{
    const std::lock_guard<std::mutex> guard (scanLock);
    return bankFolders;
}

//==============================================================================
juce::String Lyrn2_BankManager::getArchiveName (const juce::String& path)
{
    // The name "EmptyCPTFile" passes through unchanged.
    if (path == "EmptyCPTFile")
        return path;

    // The file name up to its first dot: "Strings.v2.cpt2" gives "Strings", while getArchiveStem
    // gives "Strings.v2".
    return juce::File::createFileWithoutCheckingPath (path).getFileName().upToFirstOccurrenceOf (".", false, false);
}

juce::String Lyrn2_BankManager::getArchiveStem (const juce::String& path)
{
    return juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension();
}

// One entry per run of sample entries in the same directory, in archive order. Only a repeat
// directly after the last added folder is merged, ignoring case. Example: "Piano/C1.wav",
// "Piano/D1.wav", "Keys/E1.wav" give "Piano", "Keys". A sample at the top level lists its own
// name.
juce::StringArray Lyrn2_BankManager::getArchiveFolders (const Scan& s, const juce::String& archiveName)
{
    juce::StringArray folders;
    const auto found = s.archiveMap.find (archiveName);

    if (found == s.archiveMap.end())
        return folders;

    for (auto& entry : found->second->getEntries())
    {
        if (! isSampleName (entry.name))
            continue;

        const auto folder = entry.name.containsChar ('/') ? entry.name.upToLastOccurrenceOf ("/", false, false) : entry.name;

        if (folders.isEmpty() || ! folders[folders.size() - 1].equalsIgnoreCase (folder))
            folders.add (folder);
    }

    return folders;
}

juce::String Lyrn2_BankManager::describeArchive (const juce::String& fileName, juce::int64 size)
{
    // Example: "Strings.cpt2" of 2048 bytes gives "archive|Strings.cpt2|2048".
    return "archive|" + fileName + "|" + juce::String (size);
}

std::shared_ptr<const Lyrn2_BankManager::Scan> Lyrn2_BankManager::scanAndBuild (juce::StringArray& folders,
                                                                              const std::function<bool()>& shouldStop) const
{
    auto s = std::make_shared<Scan>();
    const auto stopped = [&shouldStop] { return shouldStop != nullptr && shouldStop(); };

    // Scan: every "*.cpt2" under every folder, folders and files in
    // case-insensitive order; the first archive with a stem keeps it. The
    // walk hears a stop at every entry: a folder of patches holds thousands.
    folders.sort (true);
    s->folders = folders;

    for (auto& folderPath : folders)
    {
        // Empty or relative folder entries are skipped rather than resolved.
        if (folderPath.isEmpty() || ! juce::File::isAbsolutePath (folderPath))
            continue;

        std::vector<juce::DirectoryEntry> found;

        // A false result from the walk abandons the whole scan: null is returned and nothing is
        // published.
        if (! corvane::FolderWalk::walk (juce::File (folderPath), "*.cpt2", false, shouldStop,
                                         [&found] (const juce::DirectoryEntry& entry) { found.push_back (entry); }))
            return {};

        std::sort (found.begin(), found.end(), [] (const juce::DirectoryEntry& a, const juce::DirectoryEntry& b)
        {
            return a.getFile().getFullPathName().compareIgnoreCase (b.getFile().getFullPathName()) < 0;
        });

        for (auto& entry : found)
        {
            if (stopped())
                return {};

            const auto file = entry.getFile();
            // The line is added before the archive is opened, so a file that fails to open still
            // has one.
            s->contentLines.add (describeArchive (file.getFileName(), entry.getFileSize()));

            try
            {
                // Opening may throw; the file is then recorded as a problem and kept out of the
                // archive list and the map.
                auto archive = std::make_shared<Pellar4_kvlCPTFile> (file.getFullPathName());
                s->archives.push_back (archive);
                // emplace keeps an existing key, and files come in sorted order, so the first
                // archive with a stem stays mapped under it.
                s->archiveMap.emplace (getArchiveStem (file.getFullPathName()), archive);
            }
            catch (const corvane::kvl::Exception& e)
            {
                s->problems.push_back ({ file.getFullPathName(), e.getMessage() });
            }
            catch (const std::exception& e)
            {
                s->problems.push_back ({ file.getFullPathName(), juce::String (e.what()) });
            }
        }
    }

    // Build: one bank per archive folder that the catalogue lists.
    const auto catalogueFile = corvane::getBankCatalogueFile();
    s->catalogue = corvane::loadCompressedValueTree (catalogueFile);

    // A missing or unreadable catalogue is recorded as a problem, and its invalid tree then
    // matches no node, so no banks are built.
    if (! s->catalogue.isValid())
        s->problems.push_back ({ catalogueFile.getFullPathName(),
                                 catalogueFile.existsAsFile() ? "The bank catalogue cannot be read"
                                                              : "The bank catalogue is missing" });

    s->contentLines.add ("catalogue|" + (s->catalogue.isValid() ? s->catalogue.toXmlString() : juce::String ("none")));

    int counter = 0;

    for (auto& archive : s->archives)
    {
        const auto name = getArchiveName (archive->getPath());
        const auto archiveFolders = getArchiveFolders (*s, name);
        juce::ValueTree catalogueNode;

        // An archive holding mainLibraryMarker is matched to the node named mainLibraryName
        // whatever its file is called. It is looked up even with no sample folders, though it then
        // yields no banks.
        if (archive->exists (mainLibraryMarker))
        {
            catalogueNode = s->catalogue.getChildWithProperty ("name", mainLibraryName);
        }
        else
        {
            if (archiveFolders.isEmpty())
                continue;

            // Every other archive is matched by its trimmed name.
            catalogueNode = s->catalogue.getChildWithProperty ("name", name.trim());
        }

        if (! catalogueNode.isValid())
            continue;

        for (auto& folder : archiveFolders)
        {
            // Only folders the catalogue node lists become banks; other folders in the archive are
            // ignored.
            const auto entry = catalogueNode.getChildWithProperty ("folder", folder);

            if (! entry.isValid())
                continue;

            juce::ValueTree bank ("bank");
            // The catalogue entry's properties are copied first, so the path, id and cpt set after
            // it override any of the same name.
            bank.copyPropertiesFrom (entry, nullptr);
            bank.setProperty ("path", folder, nullptr);
            // Numbered from 0 across all archives in scan order, so ids change whenever the
            // library does.
            bank.setProperty ("id", counter++, nullptr);
            bank.setProperty ("cpt", name, nullptr);
            s->banks.appendChild (bank, nullptr);
        }
    }

    return s;
}

std::shared_ptr<const Lyrn2_BankManager::Scan> Lyrn2_BankManager::currentScan() const
{
    const std::lock_guard<std::mutex> guard (scanLock);
    return scan;
}

void Lyrn2_BankManager::applyToTrees (const Scan& s)
{
    // The layers keep playing their samples through a rescan: a bank that is
    // still there stays selected (without a new load).
    const juce::String keptPaths[] = { selectedBankIn (library, 0)["path"].toString(),
                                       selectedBankIn (library, 1)["path"].toString() };

    library.removeAllChildren (nullptr);
    library.removeAllProperties (nullptr);
    selection.removeAllChildren (nullptr);
    selection.removeAllProperties (nullptr);

    for (const auto& bank : s.banks)
        library.appendChild (bank.createCopy(), nullptr);

    // Copied before any flag is restored, so the browse list carries no selection flags.
    browseList = library.isValid() ? library.createCopy() : juce::ValueTree();

    for (int layer = 0; layer < 2; ++layer)
        if (auto bank = firstBankWithPath (library, keptPaths[layer]); keptPaths[layer].isNotEmpty() && bank.isValid())
            bank.setPropertyExcludingListener (this, flagFor (layer), true, nullptr);

    // The selection tree's only child; a selectBank with an empty path sets the layer's flag on it
    // to clear that layer.
    juce::ValueTree reset ("reset");
    reset.setProperty ("selected-a", false, nullptr);
    reset.setProperty ("selected-b", false, nullptr);
    selection.appendChild (reset, nullptr);
}

void Lyrn2_BankManager::setErrorChannel (corvane::ErrorChannel* channel)
{
    errors = channel;
    // Also reports the current scan at once to the new channel.
    reportProblems (*currentScan());
}

void Lyrn2_BankManager::reportProblems (const Scan& s) const
{
    auto* channel = errors.load();

    // Nothing to say when banks were found and every file read well.
    if (channel == nullptr || (s.problems.empty() && s.banks.getNumChildren() > 0))
        return;

    juce::StringArray message;

    // An instrument with no bank plays nothing: say so even when every file
    // read well (a library folder moved away leaves no broken file to name).
    if (s.banks.getNumChildren() == 0)
    {
        juce::StringArray quoted;

        for (const auto& folder : s.folders)
            if (folder.isNotEmpty())
                quoted.add (folder.quoted());

        message.add ("No sample banks were found in " + (quoted.isEmpty() ? juce::String ("any folder") : quoted.joinIntoString (", ")) + ".");
    }

    if (! s.problems.empty())
    {
        juce::StringArray lines;

        for (const auto& problem : s.problems)
            lines.add (problem.path.quoted() + ": " + problem.message);

        message.add ("These bank files were left out: " + lines.joinIntoString ("; ") + ".");
    }

    channel->report (message.joinIntoString (" "));
}

bool Lyrn2_BankManager::init (const std::function<bool()>& shouldStop)
{
    juce::StringArray folders = getBankFolders();
    // Works on a copy of the folder list, so the lock is not held during the long walk.
    auto next = scanAndBuild (folders, shouldStop);

    if (next == nullptr)
        return false;

    // Reported before publishing, and also for a scan that a later one overtakes on the message
    // thread.
    reportProblems (*next);

    {
        const std::lock_guard<std::mutex> guard (scanLock);
        bankFolders = folders;
        scan = next;
    }

    // On the message thread, or with none, the trees are updated right away; the library notice is
    // still posted through postLibraryChanged.
    if (onMessageThreadOrWithout())
    {
        applyToTrees (*next);
        postLibraryChanged();
        return true;
    }

    // Publish on the message thread; a later scan that got there first wins.
    juce::MessageManager::callAsync ([this, token = alive, next]
    {
        // A later init has replaced the published scan, so this stale one is dropped.
        if (! token->load() || currentScan() != next)
            return;

        applyToTrees (*next);
        notifyListeners ([] (Listener& l) { l.bankLibraryChanged(); });
    });

    return true;
}

//==============================================================================
juce::ValueTree Lyrn2_BankManager::getCatalogue() const
{
    return currentScan()->catalogue;
}

std::vector<Lyrn2_BankManager::ScanProblem> Lyrn2_BankManager::getScanProblems() const
{
    return currentScan()->problems;
}

juce::StringArray Lyrn2_BankManager::getContentLines() const
{
    return currentScan()->contentLines;
}

Lyrn2_BankManager::Archive Lyrn2_BankManager::getArchive (const juce::String& cpt) const
{
    const auto s = currentScan();
    const auto found = s->archiveMap.find (cpt);
    // An empty handle when no archive was scanned under that stem.
    return found != s->archiveMap.end() ? found->second : Archive();
}

juce::StringArray Lyrn2_BankManager::splitPropertyValue (juce::String value)
{
    // A single value with no ";" is returned whole, untrimmed and with any quotes kept.
    if (! value.containsChar (';'))
        return value.isEmpty() ? juce::StringArray() : juce::StringArray (value);

    juce::StringArray parts;

    while (value.isNotEmpty())
    {
        const auto upTo = value.indexOfChar (';');
        // Each part taken includes its ";", and that text's first occurrence is removed from the
        // rest. Example: "'Piano'; Keys" gives "Piano" and then "Keys".
        const auto part = upTo >= 0 ? value.substring (0, upTo + 1) : value;
        value = value.replaceFirstOccurrenceOf (part, {}).trim();

        auto cleaned = part.removeCharacters (";");

        if (cleaned.startsWithChar ('\'') || cleaned.startsWithChar ('"'))
        {
            cleaned = cleaned.substring (1);

            if (cleaned.endsWithChar ('\'') || cleaned.endsWithChar ('"'))
                cleaned = cleaned.dropLastCharacters (1);
        }

        // "a;;b" holds an empty part: no value to list or to filter by.
        if (cleaned.isNotEmpty())
            parts.add (cleaned);
    }

    return parts;
}

juce::StringArray Lyrn2_BankManager::getBankPropertyValues (const juce::Identifier& property) const
{
    return collectPropertyValues (currentScan()->banks, property);
}

juce::StringArray Lyrn2_BankManager::collectPropertyValues (const juce::ValueTree& banks, const juce::Identifier& property)
{
    juce::StringArray result;

    for (const auto& bank : banks)
    {
        if (! bank.hasType ("bank") || ! bank.hasProperty (property))
            continue;

        const auto v = bank.getProperty (property).toString();

        // A value already collected whole is not split again.
        if (v.isEmpty() || result.contains (v))
            continue;

        for (const auto& part : splitPropertyValue (v))
            result.addIfNotAlreadyThere (part);
    }

    return result;
}

juce::String Lyrn2_BankManager::getCptForPath (const juce::String& path) const
{
    return firstBankWithPath (currentScan()->banks, path).getProperty ("cpt").toString();
}

bool Lyrn2_BankManager::isBankAvailable (const juce::ValueTree& bank) const
{
    // The archive must still be mapped and its file must still exist on disk.
    const auto archive = getArchive (bank.getProperty ("cpt").toString());
    return archive != nullptr && archive->getArchiveFile().existsAsFile();
}

bool Lyrn2_BankManager::isPathAvailable (const juce::String& path) const
{
    const auto bank = firstBankWithPath (currentScan()->banks, path);
    return bank.isValid() && isBankAvailable (bank);
}

bool Lyrn2_BankManager::arePatchInstrumentsAvailable (const juce::ValueTree& patch) const
{
    const auto data = patch.getChildWithName ("parameter_data");

    if (! data.isValid())
        return false;

    const auto layerA = data.getChildWithProperty ("id", "LayerAInstrument");
    const auto layerB = data.getChildWithProperty ("id", "LayerBInstrument");
    const auto pA = layerA.getProperty ("path").toString(), cA = layerA.getProperty ("cpt").toString();
    const auto pB = layerB.getProperty ("path").toString(), cB = layerB.getProperty ("cpt").toString();

    // A patch with no instrument on either layer needs nothing, so it counts as available.
    if (pA.isEmpty() && pB.isEmpty())
        return true;

    const auto fA = isPathAvailable (pA);
    const auto fB = isPathAvailable (pB);

    // When both layers name a path and either names the main library, both must be available;
    // otherwise one available layer is enough. Example: two paths from other archives, one of them
    // missing, still count as available.
    if (pA.isNotEmpty() && pB.isNotEmpty() && (cA == mainLibraryName || cB == mainLibraryName))
        return fA && fB;

    return fA || fB;
}

//==============================================================================
bool Lyrn2_BankManager::selectBank (const juce::String& cpt, const juce::String& path, int layer)
{
    // An undo or redo restores the flags itself.
    if (undo.isPerformingUndoRedo())
        return true;

    const auto& flag = flagFor (layer);

    // Selecting the bank that is already selected does nothing and reports success.
    if (auto current = selectedBankIn (library, layer); current.isValid())
    {
        if (current.getProperty ("path").toString() == path)
            return true;

        // Taking the old flag away is undoable and starts no load, since valueTreePropertyChanged
        // ignores lost flags.
        current.removeProperty (flag, corvane::undoOnThisThread (&undo));
    }

    if (path.isNotEmpty())
    {
        auto bank = firstBankWithPath (library, path);

        // Reported as failure, but the reference is stored so that getLayerState keeps what the
        // patch asked for.
        if (! bank.isValid() || ! isBankAvailable (bank))
        {
            // The layer keeps the bank it was given until another is chosen.
            setReference (layer, path, cpt);
            return false;
        }

        // Setting the flag is what starts the load, through valueTreePropertyChanged.
        bank.setProperty (flag, true, corvane::undoOnThisThread (&undo));
        return true;
    }

    // An empty path flags the reset child, which starts a clear of the layer.
    selection.getChild (0).setProperty (flag, true, corvane::undoOnThisThread (&undo));
    return true;
}

void Lyrn2_BankManager::stepBank (int layer, int delta)
{
    // A search that found nothing leaves the browse list empty; stepping then
    // must not empty the layer.
    if (browseList.getNumChildren() == 0)
        return;

    const auto current = selectedBankIn (library, layer);
    // The current bank is found in the browse list by path, since the list holds copies, not the
    // library's children.
    const auto index = current.isValid() ? browseList.indexOf (firstBankWithPath (browseList, current.getProperty ("path").toString()))
                                         : -1;

    if (index >= 0)
    {
        // An index past either end gives an invalid child, so stepping beyond the first or last
        // bank does nothing.
        const auto next = browseList.getChild (index + delta);

        if (next.isValid())
            selectBank (next.getProperty ("cpt").toString(), next.getProperty ("path").toString(), layer);

        return;
    }

    // A layer with no bank, or with one the browse list lacks, jumps to the first listed bank.
    const auto first = browseList.getChild (0);
    selectBank (first.getProperty ("cpt").toString(), first.getProperty ("path").toString(), layer);
}

juce::ValueTree Lyrn2_BankManager::getSelectedBank (int layer) const
{
    return selectedBankIn (library, layer);
}

// Built from the stored references rather than the flags, so a layer whose bank could not be found
// still reports the path it was given.
juce::ValueTree Lyrn2_BankManager::getLayerState() const
{
    juce::ValueTree state ("BankManager");
    const std::lock_guard<std::mutex> guard (referenceLock);

    for (int layer = 0; layer < 2; ++layer)
    {
        const auto& reference = references[layer];
        juce::ValueTree entry ("Layer");
        entry.setProperty ("id", layer == 0 ? "LayerAInstrument" : "LayerBInstrument", nullptr);
        entry.setProperty ("path", reference.path, nullptr);
        entry.setProperty ("cpt", reference.cpt, nullptr);
        state.appendChild (entry, nullptr);
    }

    return state;
}

void Lyrn2_BankManager::setReference (int layer, const juce::String& path, const juce::String& cpt)
{
    const std::lock_guard<std::mutex> guard (referenceLock);
    // Any layer other than 1 is stored in slot 0.
    references[layer == 1 ? 1 : 0] = { path, cpt };
}

void Lyrn2_BankManager::selectPatchInstruments (const juce::ValueTree& patch)
{
    const auto data = patch.getChildWithName ("parameter_data");
    const auto a = data.getChildWithProperty ("id", "LayerAInstrument");
    const auto b = data.getChildWithProperty ("id", "LayerBInstrument");

    const auto okA = selectBank (a.getProperty ("cpt").toString(), a.getProperty ("path").toString(), 0);
    const auto okB = selectBank (b.getProperty ("cpt").toString(), b.getProperty ("path").toString(), 1);

    // Both layers are attempted before one error notice covers either failure.
    if (! okA || ! okB)
        notifyLoadError();
}

void Lyrn2_BankManager::patchLoaded()
{
    if (patchManager != nullptr)
        selectPatchInstruments (patchManager->getCurrentPatch());
}

void Lyrn2_BankManager::notifyLoadError()
{
    notifyListeners ([this] (Listener& l) { l.onLoadError (this); });
}

juce::StringArray Lyrn2_BankManager::deleteBank (const juce::String& stem)
{
    juce::StringArray stayed;

    // An archive is the user's purchase: it goes to the bin, where it can be
    // restored from, and the main library never goes on a patch's word.
    if (stem.trim().isEmpty() || stem.trim() == mainLibraryName)
        return stayed;

    bool removed = false;

    for (auto& folderPath : getBankFolders())
    {
        if (folderPath.isEmpty() || ! juce::File::isAbsolutePath (folderPath) || ! juce::File (folderPath).isDirectory())
            continue;

        // Searches every folder recursively, matching the stem exactly and with case.
        for (auto& file : juce::File (folderPath).findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*.cpt2"))
        {
            if (getArchiveStem (file.getFullPathName()) != stem)
                continue;

            if (corvane::moveFileToTrash (file))
                removed = true;
            else
                stayed.add (file.getFullPathName());
        }
    }

    // Rescans when a file went to the bin or one could not be moved, so the published library
    // matches the disk.
    if (removed || ! stayed.isEmpty())
        init();

    return stayed;
}

//==============================================================================
void Lyrn2_BankManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only the two selection flags matter; other property changes are ignored.
    if (property != selectedA && property != selectedB)
        return;

    const auto isReset = tree.hasType ("reset") && tree.getParent() == selection;

    // A bank losing its flag starts nothing.
    if (! isReset && ! tree.hasProperty (property))
        return;

    // Polls every 100 ms until the pool is empty, then sends bankLoadsFinished once.
    startTimer (100);
    notifyListeners ([this] (Listener& l) { l.bankLoadStarted (this); });

    const auto layer = property == selectedB ? 1 : 0;

    // Selections made here, by undo or redo too, are the layer's reference.
    if (isReset)
        setReference (layer, {}, {});
    else
        setReference (layer, tree.getProperty ("path").toString(), tree.getProperty ("cpt").toString());

    if (isReset)
    {
        queueJob (new ClearBankJob (*this, layer));
        // Set back to false without a notice, so a later clear can set it to true and be heard
        // again.
        tree.setPropertyExcludingListener (this, property, false, nullptr);
    }
    else
    {
        // The job copies the bank's path and archive when it is made, so a rescan before it runs
        // does not change what it loads.
        queueJob (new LoadBankJob (*this, layer, tree));
    }
}

void Lyrn2_BankManager::queueJob (LoadBankJob* job)
{
    // Drop the layer's requests that have not started; the new one runs next.
    if (pool->getNumJobs() > 0)
    {
        jobSelector.layer = job->getLayer();
        pool->removeAllJobs (false, 3000, &jobSelector);
    }

    pool->addJob (job, true);
    // The pool owns and deletes the job. Moving it to the front lets the newest request run before
    // older ones for the other layer.
    pool->moveJobToFront (job);
}

void Lyrn2_BankManager::timerCallback()
{
    // Jobs still queued or running: the timer fires again.
    if (pool->getNumJobs() > 0)
        return;

    stopTimer();
    postToListeners ([this] (Listener& l) { l.bankLoadsFinished (this); });
}

void Lyrn2_BankManager::replaceLayerSamples (int layer, SampleList& samples)
{
    // The layer's old blocks are deleted before the swap, and the caller's list receives the
    // layer's emptied one.
    auto& list = getLayerSamples (layer);
    deleteSampleBlocks (list);
    list.swapWith (samples);
}

//==============================================================================
Lyrn2_BankManager::LoadBankJob::LoadBankJob (Lyrn2_BankManager& m, int layerIndex, const juce::ValueTree& bankTree)
    : juce::ThreadPoolJob (bankTree.isValid() ? "LoadBank" : "ClearBank"),
      manager (m), layer (layerIndex), bank (bankTree),
      creationTime (juce::Time::currentTimeMillis()),
      path (bankTree.getProperty ("path").toString()),
      cpt (bankTree.getProperty ("cpt").toString())
{
}

// Reads every sample entry of the bank's folder into a new list and swaps it into the layer in one
// step. A stop request returns early, leaving the layer as it was and telling no listener.
juce::ThreadPoolJob::JobStatus Lyrn2_BankManager::LoadBankJob::runJob()
{
    // A job that starts while the manager is going does nothing.
    if (! manager.alive->load())
        return jobHasFinished;

    auto failed = false;

    try
    {
        SampleList samples;

        if (auto archive = manager.getArchive (cpt))
        {
            juce::StringArray names;
            // Entry names come back in the archive's order, which becomes the order of the layer's
            // samples.
            archive->listDirectory (path, names);

            for (auto& name : names)
            {
                if (exitRequested (*this))
                    return jobHasFinished;

                if (! isSampleName (name))
                    continue;

                // One bad entry leaves its note silent; the rest still load.
                std::unique_ptr<juce::MemoryBlock> block;

                try
                {
                    block = readSampleFile (*archive, name);
                }
                catch (const corvane::kvl::Exception&)
                {
                    block.reset();
                }
                catch (const std::exception&)
                {
                    block.reset();
                }

                // A failed entry still gets a place in the list as a null block, and any such
                // entry marks the whole load as failed.
                failed = failed || block == nullptr;
                samples.add (block.release());
            }
        }
        else
        {
            // The bank's archive left the library since it was selected.
            failed = true;
        }

        if (exitRequested (*this))
            return jobHasFinished;

        manager.replaceLayerSamples (layer, samples);
        // layerBankLoaded is called on the pool thread, while the error notice below is posted to
        // the message thread.
        manager.notifyListeners ([this] (Listener& l) { l.layerBankLoaded (&manager, layer); });
    }
    catch (const corvane::kvl::Exception&)
    {
        failed = true;
    }
    catch (const std::exception&)
    {
        failed = true;
    }

    // Sent even when the samples were swapped in, since some entries may have failed.
    if (failed)
        manager.postToListeners ([m = &manager] (Listener& l) { l.onLoadError (m); });

    return jobHasFinished;
}

Lyrn2_BankManager::ClearBankJob::ClearBankJob (Lyrn2_BankManager& m, int layerIndex)
    : LoadBankJob (m, layerIndex, {})
{
}

juce::ThreadPoolJob::JobStatus Lyrn2_BankManager::ClearBankJob::runJob()
{
    if (! manager.alive->load())
        return jobHasFinished;

    SampleList none;
    // Swapping in an empty list deletes the layer's samples.
    manager.replaceLayerSamples (layer, none);
    manager.notifyListeners ([this] (Listener& l) { l.layerBankLoaded (&manager, layer); });
    return jobHasFinished;
}

bool Lyrn2_BankManager::JobSelector::isJobSuitable (juce::ThreadPoolJob* job)
{
    // Every request of the layer not yet started goes, however recent.
    auto* load = dynamic_cast<LoadBankJob*> (job);
    // Only this manager's load and clear jobs for the given layer that have not begun; running
    // jobs are never selected.
    return load != nullptr && ! job->isRunning() && load->getLayer() == layer;
}
