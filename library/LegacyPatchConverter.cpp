/*
 * Turns the earlier product's preset files into patch trees. File bytes, capped at
 * maxPresetFileSize, become text. For an ".aupreset", the span between "<data>" and "</data>" is
 * base64-decoded into Latin-1 text, while ".dorn" text is used as read. Each line's leading number
 * is found in a sorted table to get a parameter ID. Layer-instrument lines become "Layer" children
 * holding a "Library/" path and the archive the lookup gives. Other IDs the parameter check
 * accepts become "PARAM" children whose value has passed through single precision. The two
 * functions given at construction are the converter's only members.
 */
#include "library/LegacyPatchConverter.h"

#include "core/NumberText.h"
#include "core/RegularFile.h"
#include "core/TextFromBytes.h"
#include "library/KvJuce_UniversalPatchManager.h"
#include "library/Lyrn2_BankManager.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>

namespace
{
// One table row: a legacy parameter number and the parameter ID it maps to, where an empty id
// marks a number that maps to nothing.
struct LegacyNumber
{
    int number;
    const char* id;
};

// The earlier product's parameter numbers, ascending. 187 and 188 name nothing.
constexpr LegacyNumber legacyAuParameterMap[] = {
    { 128, "LayerALevel" }, { 129, "LayerBLevel" }, { 130, "LayerAPan" }, { 131, "LayerBPan" },
    { 132, "LayerALowNote" }, { 133, "LayerAHighNote" }, { 134, "LayerBLowNote" }, { 135, "LayerBHighNote" },
    { 136, "LayerATune" }, { 137, "LayerADetune" }, { 138, "LayerALFORate" }, { 139, "LayerALFOAmount" },
    { 140, "LayerBTune" }, { 141, "LayerBDetune" }, { 142, "LayerBLFORate" }, { 143, "LayerBLFOAmount" },
    { 144, "LayerAFilterCutoff" }, { 145, "LayerAFilterMode" }, { 146, "LayerAFilterResonance" },
    { 147, "LayerAFilterEnvelopeAttack" }, { 148, "LayerAFilterEnvelopeDecay" },
    { 149, "LayerAFilterEnvelopeSustain" }, { 150, "LayerAFilterEnvelopeRelease" },
    { 151, "LayerAAmpEnvelopeAttack" }, { 152, "LayerAAmpEnvelopeDecay" },
    { 153, "LayerAAmpEnvelopeSustain" }, { 154, "LayerAAmpEnvelopeRelease" },
    { 155, "PhaserRate" }, { 156, "PhaserDepth" }, { 157, "PhaserCentreFreq" }, { 158, "PhaserRes" },
    { 159, "PhaserMode" }, { 161, "PhaserMix" }, { 163, "EnsembleVoices" }, { 164, "EnsembleDetune" },
    { 165, "EnsembleMix" }, { 166, "MasterGain" }, { 167, "MasterTune" },
    { 168, "LayerBFilterCutoff" }, { 169, "LayerBFilterMode" }, { 170, "LayerBFilterResonance" },
    { 171, "LayerBFilterEnvelopeAttack" }, { 172, "LayerBFilterEnvelopeDecay" },
    { 173, "LayerBFilterEnvelopeSustain" }, { 174, "LayerBFilterEnvelopeRelease" },
    { 175, "LayerBAmpEnvelopeAttack" }, { 176, "LayerBAmpEnvelopeDecay" },
    { 177, "LayerBAmpEnvelopeSustain" }, { 178, "LayerBAmpEnvelopeRelease" },
    { 179, "LayerAFilterEnvelopeAmount" }, { 180, "LayerBFilterEnvelopeAmount" },
    { 181, "LayerAVelocityToVCF" }, { 182, "LayerBVelocityToVCF" },
    { 183, "LayerAAftertouchToVCF" }, { 184, "LayerBAftertouchToVCF" },
    { 185, "LayerAVelocityToVolume" }, { 186, "LayerBVelocityToVolume" },
    { 187, "" }, { 188, "" },
    { 255, "LayerAInstrument" }, { 256, "LayerBInstrument" }, { 257, "EditMode" }, { 259, "Width" },
    { 260, "LayerALFOSync" }, { 261, "LayerBLFOSync" }, { 262, "PhaserSync" }, { 263, "OriginalPatch" },
    { 264, "PatchEdited" }, { 265, "LayerAPitchBendRange" }, { 266, "LayerBPitchBendRange" },
    { 290, "LayerALFOTarget" }, { 291, "LayerBLFOTarget" },
};

// A row added or dropped without updating this count fails the build; lookUpLegacyNumber also
// needs the rows kept in ascending number order for its binary search.
static_assert (std::size (legacyAuParameterMap) == 72);

/** The leading decimal integer: white space and a sign may precede it; no digits reads 0. */
int readKey (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;

    // A "+" is stepped over without changing the sign, so only a leading "-" makes the result
    // negative.
    if (*p == '-' || *p == '+')
        negative = p.getAndAdvance() == '-';

    juce::int64 value = 0;

    // Saturates: no table number is anywhere near the limit.
    while (p.isDigit() && value < 1000000000)
        value = value * 10 + (p.getAndAdvance() - '0');

    // Examples: " -12" reads -12, "+7x" reads 7, and an empty key reads 0; 0 is not in the table,
    // so such a line is skipped.
    return (int) (negative ? -value : value);
}


// The base64 alphabet without the "=" padding character, so padding, like any other character
// outside it, ends decoding.
bool isBase64Char (juce::juce_wchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// A–Z give 0–25, a–z give 26–51, digits give 52–61 and "+" gives 62; any other character gives 63,
// so callers test isBase64Char first.
int base64Value (juce::juce_wchar c)
{
    if (c >= 'A' && c <= 'Z') return (int) (c - 'A');
    if (c >= 'a' && c <= 'z') return (int) (c - 'a') + 26;
    if (c >= '0' && c <= '9') return (int) (c - '0') + 52;
    return c == '+' ? 62 : 63;
}

/** Decodes from the start up to the first character outside the alphabet
    ("=" and spaces included); bytes are read as Latin-1 up to the first 0. */
juce::String decodeBase64Latin1 (const juce::String& encoded)
{
    juce::String text;
    juce::uint32 bits = 0;
    int numBits = 0;

    for (auto p = encoded.getCharPointer(); isBase64Char (*p); ++p)
    {
        // Only the low 24 bits are kept. Before each step fewer than 8 bits are pending, so at
        // most 13 are ever undecoded and the mask never drops one still needed.
        bits = ((bits << 6) | (juce::uint32) base64Value (*p)) & 0xffffff;
        numBits += 6;

        // Example: "QQ". The first "Q" (16) adds 6 bits and gives no byte. The second makes 12
        // bits, 0x410; shifting right by the 4 left over gives 0x41, the letter "A", and 4 bits
        // stay pending.
        if (numBits >= 8)
        {
            numBits -= 8;
            const auto byte = (juce::juce_wchar) ((bits >> numBits) & 0xff);

            // A zero byte ends the text, and everything encoded after it is dropped.
            if (byte == 0)
                return text;

            // Each byte becomes the character with the same code, which is reading it as Latin-1.
            text += juce::String::charToString (byte);
        }
    }

    return text;
}
} // namespace

//==============================================================================
LegacyPatchConverter::LegacyPatchConverter (juce::AudioProcessorValueTreeState& parameters, Lyrn2_BankManager& banks)
    : isParameter ([&parameters] (const juce::String& id) { return parameters.getParameter (id) != nullptr; }),
      cptForPath ([&banks] (const juce::String& path) { return banks.getCptForPath (path); })
{
}

// Either function may be empty. convertLegacyText then gives layer lines no archive, and drops
// every parameter line when the check is missing.
LegacyPatchConverter::LegacyPatchConverter (ParameterCheck check, CptLookup lookup)
    : isParameter (std::move (check)), cptForPath (std::move (lookup))
{
}

// The table is ascending, so lower_bound finds the first row not below number. Example: 160 is
// absent, so the search lands on 161, the numbers differ and "" is returned. 187 is found, but its
// id is empty, so "" is returned as well.
juce::String LegacyPatchConverter::lookUpLegacyNumber (int number)
{
    const auto* end = std::end (legacyAuParameterMap);
    const auto* found = std::lower_bound (std::begin (legacyAuParameterMap), end, number,
                                          [] (const LegacyNumber& entry, int n) { return entry.number < n; });
    return found != end && found->number == number ? juce::String (found->id) : juce::String();
}

//==============================================================================
juce::String LegacyPatchConverter::decodeAupresetPayload (const juce::String& fileText)
{
    // Without "<data>" the payload is empty, and so is the decoded text. Tabs and line breaks are
    // taken out because the decoder stops at the first character outside the alphabet.
    const auto payload = fileText.fromFirstOccurrenceOf ("<data>", false, false)
                                 .upToFirstOccurrenceOf ("</data>", false, false)
                                 .removeCharacters ("\t\n\r");
    return decodeBase64Latin1 (payload);
}

juce::String LegacyPatchConverter::presetTextFromData (const void* data, size_t size, bool isAupreset)
{
    // The cap holds for data already in memory too, so only the first maxPresetFileSize bytes of a
    // larger buffer are read.
    const auto text = corvane::textFromBytes (data, std::min (size, (size_t) maxPresetFileSize));
    return isAupreset ? decodeAupresetPayload (text) : text;
}

bool LegacyPatchConverter::isLegacyPresetText (const juce::String& text)
{
    const auto lines = juce::StringArray::fromLines (text);
    // Index 65 is the 66th line, so texts of 65 lines or fewer never count as presets.
    return lines.size() >= 66 && lines[65].endsWith (".dorn");
}

juce::String LegacyPatchConverter::readPresetText (const juce::File& file)
{
    const bool aupreset = file.getFileExtension().equalsIgnoreCase (".aupreset");

    // Other extensions are not opened; the empty text they give makes isLegacyPatchFile false and
    // conversion fail.
    if (! aupreset && ! file.getFileExtension().equalsIgnoreCase (".dorn"))
        return {};

    // A preset is a few kilobytes; anything huge is something else.
    juce::MemoryBlock content;
    juce::String error;

    // Any read failure gives empty text, which every caller treats as no preset.
    if (! corvane::readRegularFile (file, maxPresetFileSize, content, error))
        return {};

    return presetTextFromData (content.getData(), content.getSize(), aupreset);
}

// The extension is not checked here: whatever the file, its content is decoded as an ".aupreset".
juce::String LegacyPatchConverter::readAupresetText (const juce::File& file)
{
    juce::MemoryBlock content;
    juce::String error;

    if (! corvane::readRegularFile (file, maxPresetFileSize, content, error))
        return {};

    return presetTextFromData (content.getData(), content.getSize(), true);
}

bool LegacyPatchConverter::isLegacyPatchFile (const juce::File& file)
{
    return isLegacyPresetText (readPresetText (file));
}

//==============================================================================
juce::ValueTree LegacyPatchConverter::makeParamTree (const juce::String& id, const juce::String& value)
{
    juce::ValueTree param ("PARAM");
    param.setProperty ("id", id, nullptr);
    param.setProperty ("value", value, nullptr);
    return param;
}

juce::ValueTree LegacyPatchConverter::makeLayerTree (const juce::String& id, const juce::String& path, const juce::String& cpt)
{
    juce::ValueTree layer ("Layer");
    layer.setProperty ("id", id, nullptr);
    layer.setProperty ("path", path, nullptr);
    layer.setProperty ("cpt", cpt, nullptr);
    return layer;
}

juce::ValueTree LegacyPatchConverter::makeNamedPatch (const juce::String& name)
{
    auto patch = KvJuce_UniversalPatchManager::createEmptyPatch();
    patch.getChildWithName ("metadata").setProperty ("name", name, nullptr);
    return patch;
}

juce::ValueTree LegacyPatchConverter::convertLegacyPatch (const juce::File& file) const
{
    // The name by the file system's own rules: a preset found on one system
    // may carry separators of another in its name.
    auto patch = makeNamedPatch (file.getFileNameWithoutExtension());
    // The patch is built first so that convertLegacyText appends straight into its
    // "parameter_data" child, because ValueTree handles share one tree. Empty text gives an
    // invalid tree instead of a patch with no settings.
    return convertLegacyText (readPresetText (file), patch.getChildWithName ("parameter_data")) ? patch : juce::ValueTree();
}

juce::ValueTree LegacyPatchConverter::convertLegacyData (const void* data, size_t size, bool isAupreset, const juce::String& name) const
{
    auto patch = makeNamedPatch (name);
    return convertLegacyText (presetTextFromData (data, size, isAupreset), patch.getChildWithName ("parameter_data")) ? patch : juce::ValueTree();
}

bool LegacyPatchConverter::convertLegacyText (const juce::String& text, juce::ValueTree parameterData) const
{
    if (text.isEmpty())
        return false;

    auto lines = juce::StringArray::fromLines (text);
    // The text's last line is removed before the loop and is never converted. Non-empty text gives
    // at least one line, so there is always one to remove.
    lines.remove (lines.size() - 1);

    for (const auto& line : lines)
    {
        if (line == "0.1")
            continue;

        const auto colon = line.indexOfChar (':');
        // Example: "255:Pianos" gives key "255" and value "Pianos"; a line with no colon is all
        // key and has an empty value.
        const auto key = colon < 0 ? line : line.substring (0, colon);
        const auto value = colon < 0 ? juce::String() : line.substring (colon + 1);
        const auto id = lookUpLegacyNumber (readKey (key));

        if (id.isEmpty())
            continue;

        if (id == "LayerAInstrument" || id == "LayerBInstrument")
        {
            // Example: "255:Pianos" maps to LayerAInstrument with path "Library/Pianos" and the
            // archive the lookup returns. A value of "None", or an empty one, gives an empty path
            // and archive, so the layer is cleared. Layer lines skip the parameter check below.
            const auto path = value.isEmpty() || value == "None" ? juce::String() : "Library/" + value;
            const auto cpt = path.isNotEmpty() && cptForPath != nullptr ? cptForPath (path) : juce::String();
            parameterData.appendChild (makeLayerTree (id, path, cpt), nullptr);
            continue;
        }

        // Numbers the table maps but the instrument has no parameter for are dropped silently.
        if (isParameter == nullptr || ! isParameter (id))
            continue;

        // The value is narrowed to float here, so what is stored holds only single precision.
        const auto number = (float) corvane::readLeadingNumber (value);

        // Rounding to single precision may overflow; such a value means nothing.
        if (! std::isfinite (number))
        {
            std::cerr << "Legacy preset line \"" << line.toStdString() << "\" holds no usable value" << std::endl;
            continue;
        }

        parameterData.appendChild (makeParamTree (id, corvane::formatGeneral ((double) number, 6)), nullptr);
    }

    // True even when no line produced a child: only empty text counts as failure.
    return true;
}
