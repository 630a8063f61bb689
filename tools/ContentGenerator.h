#pragma once

#include "tools/ArtPainter.h"
#include "tools/SampleSynth.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace content
{
/** Our installed content: the bank archives, the bank catalogue and the
    resource container, all synthesised and drawn here. */
class ContentGenerator
{
public:
    struct BankSpec
    {
        juce::String folder;       // folder path inside the archive
        juce::String samplePrefix; // e.g. "StrataBass" -> "01_StrataBass_C.aif"
        SampleSynth::Timbre timbre = SampleSynth::Timbre::strings;
        SampleSynth::Format format = SampleSynth::Format::aiff;
        bool stereo = false;
        juce::String displayName, collection, category, timbres;
    };

    struct ArchiveSpec
    {
        juce::String fileStem;      // file name without ".cpt2"
        juce::String catalogueName; // "Library" for the main library
        bool enciphered = false;
        juce::uint32 seed = 0;
        std::vector<BankSpec> banks;
    };

    struct Options
    {
        double loopSeconds = 1.5;
        double sampleRate = 44100.0;
        int firstNote = 48;
        int numNotes = 49;
        bool resources = true; // the resource container: its art takes seconds to paint
    };

    /** The entry that marks the main library. */
    static constexpr const char* mainLibraryMarker = "Library/Strata/Bass/01_StrataBass_C.aif";
    static constexpr const char* catalogueFileName = "Lyrn_IV_b_l.corvane";

    /** The main library (plain) and one enciphered expansion. */
    static std::vector<ArchiveSpec> standardArchives();

    /** "NN_<prefix>_<note name>.<aif|wav>", NN counted from 01. */
    static juce::String sampleName (const BankSpec& bank, int index, int note);

    static bool writeBankArchive (const ArchiveSpec& archive, const juce::File& file, const Options& options);

    /** Root "BankCatalogue": one child {"name"} per archive, one grandchild
        {"folder", "display-name", "collection", "category", "timbres"} per bank. */
    static juce::ValueTree makeCatalogue (const std::vector<ArchiveSpec>& archives);

    /** The art's frame labels: each labelled parameter's value texts, read
        from this parameter tree (the instrument's own). */
    static ArtPainter::LabelSource makeLabelSource (juce::AudioProcessorValueTreeState& parameters);

    /** A picture as the resource container holds it (the strip format). */
    static juce::MemoryBlock encodeForContainer (const ArtManifest::Entry& entry, const juce::Image& image);

    /** Paints every container image of the art manifest, labelled from the
        instrument's value texts, and writes them as one archive. */
    static bool writeResourceContainer (const juce::File& file, bool enciphered, juce::uint32 seed);

    /** One factory patch: its metadata, its two layer banks ("cpt" archive
        name and bank folder, empty for none) and the parameters it moves from
        their defaults, in each parameter's own units (not normalised). */
    struct PatchSpec
    {
        juce::String name, author, collection, category, types, timbres, notes;
        juce::String cptA, pathA, cptB, pathB;
        juce::String expansion; // the expansion archive's stem, for its patches
        std::vector<std::pair<juce::String, float>> parameters;
    };

    /** At least one patch per standard bank, over several collections,
        categories, types and timbres, with "Init" and "Z Evizev Ivevid". */
    static std::vector<PatchSpec> factoryPatches();

    /** The patch tree of a spec: metadata, then every host parameter (from the
        instrument's own parameter tree) and the two layer entries. */
    static juce::ValueTree makePatch (const PatchSpec& spec, juce::AudioProcessorValueTreeState& parameters);

    /** Writes every factory patch as "<name>.xml" into folder. Reports each file. */
    static bool writeFactoryPatches (const juce::File& folder, juce::StringArray& written);

    /** Sets dataRoot as the data root (see core/DataFolders.h) and writes the
        full installed set under it: resource container and catalogue in the
        product folder, the archives in the library folder, the factory patches
        in the factory patch folder. Reports each file. */
    static bool generateAll (const juce::File& dataRoot, const Options& options, juce::StringArray& written);
};
} // namespace content
