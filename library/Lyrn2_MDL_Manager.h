#pragma once

#include "library/KvJuce_UPB_MDL_Manager.h"

class Lyrn2_BankManager;

/** The instrument's metadata library: a rebuild refreshes the bank library
    first and leaves out patches whose instruments are not installed, and a
    collection delete may take an expansion's archive with it. */
class Lyrn2_MDL_Manager : public KvJuce_UPB_MDL_Manager
{
public:
    Lyrn2_MDL_Manager (juce::File libraryFile, juce::UndoManager* undoManager, Lyrn2_BankManager& bankManager);

    /** Entries of an expansion ("cpt") keep their files; the expansion's
        archive goes only when confirmArchiveDeletion agrees, and never the
        main library. */
    void deletePatches (const juce::StringArray& names, bool notify) override;

    /** The archive deletePatches (names) would ask about: the expansion of the
        first name's entry; empty when there is none or it is the main library. */
    juce::String archiveDeletedWith (const juce::StringArray& names) const;

    /** A ".cpt2" (any case) is an expansion archive: it must open as one, and
        it is copied into the library folder (directory list entry 2) unless an
        archive of that name is there already; the user's file stays where it
        is, and nothing is left in the library folder unless the copy is
        whole. On any failure the reason is reported. "imported" and "invalid"
        then count the factory patches that belong to it. Other files are
        collections. At once on this thread: the browser runs the work of
        prepareImport on a task instead. */
    ErrorFlag importCollection (const juce::File& file, int& imported, int& invalid, int& duplicates) override;

    /** For a ".cpt2": the library is asked on the message thread whether it
        has the archive already; the archive check, the copy (heeding a stop,
        which leaves nothing behind) and the count of its factory patches are
        the work's. Other files: null. */
    KvJuce_TaskRun::Work prepareImport (const juce::File& file, std::shared_ptr<ImportOutcome> outcome) override;

    /** Asked, with the archive's name, before an archive is deleted; without
        it no archive is. */
    std::function<bool (const juce::String& archiveStem)> confirmArchiveDeletion;

    Lyrn2_BankManager& getBankManager() noexcept { return banks; }

    /** The bank manager's archives (names and sizes, broken ones too) and catalogue. */
    ContentFingerprint describeBankContent() const override;

protected:
    bool prepareRebuild (juce::Array<juce::File>& directoryList, const corvane::FolderWalk::ShouldStop& shouldStop) override;
    bool acceptsPatch (const juce::ValueTree& patch) override;
    juce::String getRebuildScanPattern() const override  { return "*.dorn;*.xml;*.aupreset"; }

private:
    void trashArchives (const juce::String& stem);
    static bool isArchive (const juce::File& file);

    Lyrn2_BankManager& banks;
};
