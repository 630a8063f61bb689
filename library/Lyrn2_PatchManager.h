#pragma once

#include "library/KvJuce_UniversalPatchManager.h"
#include "library/LegacyPatchConverter.h"

#include <memory>
#include <unordered_set>

class Lyrn2_BankManager;

/** The instrument's patch manager: patches carry the two layer instruments,
    effect locks keep their effects' parameters, and every file load starts
    from the defaults and ends any layer solo. */
class Lyrn2_PatchManager : public KvJuce_UniversalPatchManager
{
public:
    Lyrn2_PatchManager (juce::AudioProcessorValueTreeState& parameterTree,
                        juce::ValueTree& perInstanceSettings,
                        Lyrn2_BankManager& bankManager);
    ~Lyrn2_PatchManager() override;

    juce::ValueTree getParameterData() override;
    void applyParameterValues (const juce::ValueTree& parameterData) override;
    void loadPatchFile (const juce::String& path) override;

    /** Sets every parameter the patch does not list (and is not blocked) to
        its default, and "SOLO_MODE" to -1. */
    void resetMissingParameters (const juce::ValueTree& patch);

    /** A ".dorn" or ".aupreset" file in the earlier product's preset format. */
    static bool isLegacyCandidate (juce::File file);

    /** Converts the legacy presets of the last rebuild's legacy list into
        patches of the collection "User" in folder (empty: the User folder of
        the directory list, entry 1), then rebuilds the library so that they
        enter it. The presets stay as they are; those that no longer convert,
        and patches that could not be written, are reported. With a task:
        progress over the presets, then over the rebuild; a stop request ends
        the conversion, and one during the rebuild leaves that undone; the
        patches converted get their library entries either way, after the
        rebuild, so that those written into a folder outside the directory
        list stay in the library as a patch saved there does. Message
        thread: a task runs the work of prepareLegacyImport instead. */
    void importLegacyPatches (KvJuce_TaskRun* run, juce::String folder) override;

    /** Everything the conversion reads is copied here, on the message thread:
        the worker never reads the library, whose entries a program change or
        "NextPatch" may select meanwhile, nor the directory list the browser
        edits. */
    KvJuce_TaskRun::Work prepareLegacyImport (juce::String folder) override;

    /** Names a patch may not take: the library's, and those converted so far. */
    struct TakenNames
    {
        bool contains (const juce::String& name) const { return names.count (name) > 0; }
        void add (const juce::String& name) { names.insert (name); }

        struct Hash { size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hash(); } };
        std::unordered_set<juce::String, Hash> names;
    };

    /** Writes an imported patch to file without replacing anything: an
        existing file gives JUCE's bracket-numbered sibling (and the patch
        that name), and a name already taken gets " (n)" appended; the name
        written is then taken. False when the file could not be written;
        otherwise writtenTo (when given) is the file written. */
    bool writeImportedPatch (juce::ValueTree patch, juce::File file, TakenNames& taken, juce::File* writtenTo = nullptr);

    LegacyPatchConverter& getLegacyConverter() noexcept { return legacyConverter; }

    /** Tests hold a conversion here: called on its thread after each patch
        it wrote (with its run, null without a task). Set before the
        conversion is prepared. */
    std::function<void (KvJuce_TaskRun*)> onLegacyPatchWritten;

    Lyrn2_BankManager& getBankManager() noexcept { return banks; }

private:
    struct LegacyImportJob;
    std::shared_ptr<LegacyImportJob> prepareLegacyJob (juce::String folder);
    void convertLegacyPatches (const std::shared_ptr<LegacyImportJob>& job, KvJuce_TaskRun* run);

    juce::ValueTree& settings;
    Lyrn2_BankManager& banks;
    LegacyPatchConverter legacyConverter;
};
