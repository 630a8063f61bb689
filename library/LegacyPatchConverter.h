#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class Lyrn2_BankManager;

/** Reads the earlier product's presets and turns one into a patch tree.

    A ".dorn" preset is text, one "<number>:<value>" line per setting; an
    ".aupreset" carries the same text in base64 between "<data>" and
    "</data>". A preset counts as one when its text has at least 66 lines and
    the 66th ends with ".dorn". Converting gives the empty patch named after
    the file, with one "PARAM" per line whose number names a host parameter
    and one "Layer" per layer-instrument line; other lines are skipped.

    Holds no state of its own: any thread may convert while the parameter
    list and the bank library it reads stay put. Nothing here throws. */
class LegacyPatchConverter
{
public:
    /** Answers whether an ID is one of the instrument's parameters. */
    using ParameterCheck = std::function<bool (const juce::String& id)>;
    /** The archive that holds a bank path ("" when none does). */
    using CptLookup = std::function<juce::String (const juce::String& path)>;

    LegacyPatchConverter (juce::AudioProcessorValueTreeState& parameters, Lyrn2_BankManager& banks);

    /** Without a processor (tools, fuzzing): the checks are supplied. */
    LegacyPatchConverter (ParameterCheck isParameter, CptLookup cptForPath);

    //==============================================================================
    /** True for a ".dorn" or ".aupreset" file (any case) whose text is a preset. */
    static bool isLegacyPatchFile (const juce::File& file);

    /** The converted patch, or an invalid tree when the file gives no text. */
    juce::ValueTree convertLegacyPatch (const juce::File& file) const;

    /** The preset text of an ".aupreset" file; empty when it is missing or
        carries no payload. */
    static juce::String readAupresetText (const juce::File& file);

    /** Appends the children for the lines of text; false only for an empty text. */
    bool convertLegacyText (const juce::String& text, juce::ValueTree parameterData) const;

    static juce::ValueTree makeParamTree (const juce::String& id, const juce::String& value);
    static juce::ValueTree makeLayerTree (const juce::String& id, const juce::String& path, const juce::String& cpt);

    //==============================================================================
    // The same steps on bytes already in memory (what a file would hold).

    /** The payload of an ".aupreset" text, decoded. */
    static juce::String decodeAupresetPayload (const juce::String& fileText);

    /** The preset text of a file's content (UTF-16 after its byte-order mark,
        else UTF-8, a UTF-8 mark dropped), read as ".aupreset" or ".dorn". */
    static juce::String presetTextFromData (const void* data, size_t size, bool isAupreset);

    /** The recognition rule on preset text. */
    static bool isLegacyPresetText (const juce::String& text);

    /** The patch named name for a file's content; invalid when it gives no text. */
    juce::ValueTree convertLegacyData (const void* data, size_t size, bool isAupreset, const juce::String& name) const;

    /** The parameter ID of a legacy number ("" for numbers the table lacks and
        for the two numbers that name nothing). */
    static juce::String lookUpLegacyNumber (int number);

    /** Files larger than this are no presets and are not read. */
    static constexpr juce::int64 maxPresetFileSize = 4 * 1024 * 1024;

private:
    static juce::String readPresetText (const juce::File& file);
    static juce::ValueTree makeNamedPatch (const juce::String& name);

    ParameterCheck isParameter;
    CptLookup cptForPath;
};
