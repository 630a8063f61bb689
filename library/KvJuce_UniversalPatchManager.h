#pragma once

#include "browser/RenameCollectionTask.h"
#include "core/ErrorChannel.h"
#include "core/MidiKeyboardState.h"
#include "library/KvJuce_UPB_MDL_Manager.h"
#include "library/KvJuce_UPB_ProgChangeReciever.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** Loads, applies and saves patch files and keeps the current patch.

    A patch file is one XML document:
      <patch><metadata name=".." author=".." .../>
             <parameter_data><PARAM id=".." value=".."/>... <Layer id="LayerAInstrument" path=".." cpt=".."/>
             <Layer id="LayerBInstrument" .../></parameter_data></patch>
    Every load goes through here: the browser selects a library entry, the
    library tells this manager, which loads the entry's file. Message thread,
    except applyPatch, which a host thread may call too. */
class KvJuce_UniversalPatchManager : public juce::AsyncUpdater,
                                     public KvJuce_UPB_MDL_Manager::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** On the thread that applies the patch. */
        virtual void patchAboutToLoad() {}
        /** The current patch changed; message thread. */
        virtual void patchLoaded() {}
        /** A save wrote over the current patch's file. */
        virtual void patchSaved() {}
    };

    KvJuce_UniversalPatchManager (juce::AudioProcessorValueTreeState& parameterTree,
                                  juce::Array<juce::File> directoryList,
                                  juce::Array<juce::File> defaultDirectoryList,
                                  juce::File propsFile,
                                  juce::File libraryFile,
                                  std::unique_ptr<KvJuce_UPB_MDL_Manager> library,
                                  std::function<bool (juce::File)> legacyFilter = {});
    /** Stops the library's background work first, joining a job the browser
        left running, and runs what such jobs delivered (a rename's library
        update) while the library is still there. */
    ~KvJuce_UniversalPatchManager() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    /** Loads a patch file. A file that is not a patch ("patch" root with
        "parameter_data") changes nothing and is reported. */
    virtual void loadPatchFile (const juce::String& path);

    /** Applies a "patch" or "STATE" tree: listeners hear patchAboutToLoad, the
        parameters take the tree's values, the tree becomes current. A "STATE"
        tree (a host's) makes the current path that of the library entry named
        like its patch, or empty when there is none: the file loaded before
        is not the restored patch's. */
    void applyPatch (const juce::ValueTree& patch);

    /** Writes a new patch file named after the input's "name" into folder from
        the current parameters and the save panel's input, makes it current and
        selects its library entry. False (reported, nothing changed) when the
        name is no legal file name or the file could not be written. */
    bool savePatch (juce::ValueTree input, const juce::String& folder);

    /** The patch a save writes: the save panel's input as its metadata and the
        current parameters. A save that asks first takes it when it asks, so
        that the answer writes what was asked about, whatever loads meanwhile. */
    juce::ValueTree makePatchToSave (juce::ValueTree input);

    /** The file a save of that name makes in folder (getPatchFileFor); an
        invalid File, reported, when the name cannot be a file name there. */
    juce::File findSaveTarget (const juce::String& name, const juce::String& folder);

    /** True when folder is a folder a save can write into. The default user
        patch folder is made first when it is missing: a fresh account has
        none, and nothing else makes it. Any other missing folder stays
        missing (the user chose it; the browser says it is invalid). */
    bool prepareSaveFolder (const juce::File& folder);

    /** Writes patch into file whatever its name (a quick save writes the
        loaded patch's own file), makes it current and selects its library
        entry. False (reported, nothing changed) when the write failed. */
    bool savePatchToFile (const juce::ValueTree& patch, const juce::File& file);

    /** Rewrites the entry's patch file into folder with the entry's collection. */
    bool copyPatchToFolder (const juce::ValueTree& entry, const juce::String& folder);

    /** Rewrites the entry's own file (its "path") with the entry's
        collection; false (reported) when it could not. Any thread. */
    bool rewriteCollection (const juce::ValueTree& entry);

    /** Sets the favourite flag in the entry's patch file and in the library,
        and in the current patch's metadata when the entry names the current
        patch; then saves the library. The patch's name, or empty when nothing
        changed: no file, a file that is no patch or has no "metadata" (left
        as it is), or a write that failed (reported). */
    juce::String setPatchFavourite (const juce::ValueTree& entry, bool favourite);

    /** What a collection rename needs: the library, rewriteCollection and
        the factory folder's record of a file (the worker's thread), and the
        library's update, record of the rewritten files and save (message
        thread, through a weak reference: the rename may end after its
        window). */
    ThreadTasks::RenameCollectionTask::Library getRenameAccess();

    /** Selects the first library entry of that name, which loads its file. */
    void selectPatchByName (const juce::String& name);

    /** Selects the patch delta places from the current one in the browse
        list, or in library order while none is set; nothing past either end,
        nor when the current patch is not listed. */
    void stepPatch (int delta);

    /** The rows that previous and next patch walk: the browser's patch column
        (one child per patch, its type the patch name). An invalid tree goes
        back to library order. */
    void setBrowseList (juce::ValueTree rows) { browseList = std::move (rows); }
    const juce::ValueTree& getBrowseList() const noexcept { return browseList; }

    juce::String getCurrentPatchName() const;

    /** Scans the directory list into the library, at once without a run. */
    void rebuildLibrary (KvJuce_TaskRun* run);

    /** Message thread: the browser's refresh, to run on a task's worker. It
        scans a copy of the directory list as it is now (the browser may edit
        the list meanwhile) and delivers the rebuilt library. */
    KvJuce_TaskRun::Work prepareLibraryRebuild();

    /** The background work the browser's tasks run on (the library's). */
    KvJuce_BackgroundWork& getBackgroundWork() noexcept { return library->getBackgroundWork(); }

    //==============================================================================
    virtual void onPatchSaving (juce::ValueTree patch, juce::ValueTree input);
    virtual juce::ValueTree getParameterData();
    virtual void onPatchApplied (juce::ValueTree patch);
    virtual void applyParameterValues (const juce::ValueTree& parameterData);
    virtual juce::StringArray getDefaultPatchNames();
    /** The browser state, with its missing standard children and properties
        given their defaults and the directory list written into it first. */
    virtual std::shared_ptr<juce::ValueTree>& getUPBProps();
    virtual void importLegacyPatches (KvJuce_TaskRun* run, juce::String folder);
    /** Message thread: takes what a legacy conversion reads from the live
        state (its target folder, the legacy list, the library's names, the
        folders to scan) and returns the work that converts, to run on a
        task's worker. */
    virtual KvJuce_TaskRun::Work prepareLegacyImport (juce::String folder);
    virtual void setPatchFileWildcard();

    void setCurrentPatch (const juce::ValueTree& patch);
    void writeDirectoryList();
    /** A deep copy of the browser state with the directory list written into
        it, leaving the live tree alone (for the props file, from any thread). */
    juce::ValueTree copyUPBPropsForSaving() const;

    static juce::ValueTree createEmptyPatch();
    static juce::ValueTree createDefaultMetadata();
    static void parseUserInputtedMetadata (juce::ValueTree& patch, juce::ValueTree input);

    juce::ValueTree createDefaultUPBProps (const juce::String& lastSaveFolder) const;
    /** The stored browser state, completed with the defaults; the defaults
        when none is stored. */
    std::shared_ptr<juce::ValueTree> loadUPBProps (const juce::String& lastSaveFolder) const;
    /** Adds to props what the defaults have and it lacks (children, their
        properties, program-change slots); what it holds stays. */
    static void completeUPBProps (juce::ValueTree& props, const juce::ValueTree& defaults);

    /** Writes a patch tree in the patch-file format (CR LF, lines wrapped at 60),
        through a temporary file. */
    static bool writePatchFile (const juce::ValueTree& patch, const juce::File& file);

    /** The file a patch of that name gets in folder (the name as
        PatchNameRule makes it), or an invalid File when the rule refuses the
        name or the file would leave the folder. */
    static juce::File getPatchFileFor (const juce::String& name, const juce::String& folder);

    /** The name PatchNameRule gives a patch (trimmed of surrounding spaces
        and trailing dots), or empty when the rule refuses it. */
    static juce::String makeLegalPatchName (const juce::String& name);

    /** Reads a patch file: the "patch" tree, or an invalid one with the reason. */
    static juce::ValueTree readPatchFile (const juce::File& file, juce::String& error);

    /** Why a parsed document cannot load as a patch (no "patch" root with
        "parameter_data", an attribute named twice), or an empty string. The
        library applies the same rules, so that it lists only loadable files. */
    static juce::String findPatchProblem (const juce::XmlElement& root);

    //==============================================================================
    juce::ValueTree getCurrentPatch() const                        { return currentPatch; }
    juce::ValueTree getCurrentMetadata() const                     { return currentMetadata; }
    const juce::String& getCurrentPatchPath() const noexcept       { return currentPatchPath; }
    juce::Array<juce::File>& getDirectoryList() noexcept           { return directoryList; }
    const juce::Array<juce::File>& getDefaultDirectoryList() const { return defaultDirectoryList; }
    juce::Array<juce::File>& getScanList() noexcept                { return scanList; }
    std::function<bool (juce::File)>& getLegacyFilter() noexcept   { return legacyFilter; }
    KvJuce_UPB_MDL_Manager& getLibrary() noexcept                  { return *library; }
    juce::ValueTree& getLibraryTree() noexcept                     { return libraryTree; }
    std::shared_ptr<juce::ValueTree>& getGuiProperties() noexcept  { return guiProperties; }
    corvane::ErrorChannel& getErrorChannel() noexcept              { return errors; }
    /** The plug-in format the instance runs as (the browser offers no
        program-change view under VST3). */
    juce::AudioProcessor::WrapperType getWrapperType() const noexcept { return parameters.processor.wrapperType; }

    /** The browser's audition notes reach the audio callback through this. */
    corvane::MidiKeyboardState& getAuditionKeyboardState() noexcept { return auditionKeyboardState; }
    int auditionNote = 60;
    KvJuce_UPB_ProgChangeReciever& getProgramChangeReceiver() noexcept { return programChangeReceiver; }

    void handleAsyncUpdate() override;
    void patchSelected (juce::ValueTree& entry) override;

protected:
    void report (const juce::String& message) { errors.report (message); }

    /** Makes path the current patch path and applies the patch read from it. */
    /** The patch file at path, or an invalid tree (reported unless the path
        names no file). */
    juce::ValueTree readPatchToLoad (const juce::String& path);
    void applyLoadedPatch (const juce::ValueTree& patch, const juce::String& path);

    /** The patch in the entry's file with the entry's collection, or an
        invalid tree when the file is missing or no XML. */
    static juce::ValueTree readEntryWithCollection (const juce::ValueTree& entry);

    /** Sets the listed parameters; skips blocked ones when asked, and values
        that are no finite numbers always. Nothing during an undo or redo. */
    void applyValues (const juce::ValueTree& parameterData, bool skipBlocked);

    corvane::ErrorChannel errors;
    juce::File propsFile;
    juce::Array<juce::File> directoryList;
    juce::Array<juce::File> defaultDirectoryList;
    juce::Array<juce::File> scanList;
    std::shared_ptr<juce::ValueTree> browserState;
    juce::UndoManager* undoManager;
    std::unique_ptr<KvJuce_UPB_MDL_Manager> library;
    std::shared_ptr<juce::ValueTree> guiProperties;
    corvane::MidiKeyboardState auditionKeyboardState;
    KvJuce_UPB_ProgChangeReciever programChangeReceiver;
    corvane::ListenerArray<Listener> listeners;
    juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree currentPatch;
    juce::ValueTree currentMetadata;
    juce::String currentPatchPath;
    juce::ValueTree libraryTree;
    juce::ValueTree browseList;
    std::function<bool (juce::File)> legacyFilter;

    // Tests count the listeners an editor leaves behind.
    friend struct ListenerCountTestAccess;

    JUCE_DECLARE_NON_COPYABLE (KvJuce_UniversalPatchManager)
};
