#include "library/LegacyPatchConverter.h"
#include "tests/TestFolders.h"

#include <gtest/gtest.h>

namespace
{
/** A converter over a few parameter IDs and one installed bank. */
LegacyPatchConverter makeConverter()
{
    return LegacyPatchConverter ([] (const juce::String& id) { return juce::StringArray { "LayerALFORate", "MasterGain", "PhaserMix" }.contains (id); },
                                 [] (const juce::String& path) { return path == "Library/Strata/Bass" ? juce::String ("Library") : juce::String(); });
}

/** 66 lines of preset text whose last one names the preset file. */
juce::String presetText (const juce::StringArray& settings, const juce::String& newline = "\n", int numLines = 66)
{
    juce::StringArray lines (settings);

    while (lines.size() < numLines - 1)
        lines.add ("0.1");

    lines.add ("C:\\Presets\\Old.dorn");
    return lines.joinIntoString (newline) + newline;
}

juce::String aupreset (const juce::String& text, const juce::String& payloadExtra = {})
{
    const auto encoded = juce::Base64::toBase64 (text.toRawUTF8(), text.getNumBytesAsUTF8());
    juce::String folded;

    for (int i = 0; i < encoded.length(); i += 40) // plists fold the payload with tabs and line breaks
        folded << "\n\t" << encoded.substring (i, i + 40);

    return "<?xml version=\"1.0\"?>\n<plist><dict><key>jucePluginState</key>\n<data>" + folded + payloadExtra + "\n</data></dict></plist>\n";
}

/** The converted children as "id=value" or "id=path|cpt" lines. */
juce::String describe (const juce::ValueTree& patch)
{
    juce::StringArray out;

    for (const auto& child : patch.getChildWithName ("parameter_data"))
        out.add (child["id"].toString() + "=" + (child.hasType ("Layer") ? child["path"].toString() + "|" + child["cpt"].toString()
                                                                         : child["value"].toString()));
    return out.joinIntoString (" ");
}
} // namespace

TEST (LegacyConverter, RecognisesPresetsByTheirSixtySixthLine)
{
    lyrntest::TempDataRoot root;
    const auto file = [&root] (const juce::String& name, const juce::String& text)
    {
        auto f = root.folder.getChildFile (name);
        f.replaceWithText (text);
        return f;
    };

    const auto preset = presetText ({ "138:0.5" });
    EXPECT_TRUE (LegacyPatchConverter::isLegacyPatchFile (file ("A.dorn", preset)));
    EXPECT_TRUE (LegacyPatchConverter::isLegacyPatchFile (file ("B.DORN", presetText ({}, "\r\n"))));
    EXPECT_TRUE (LegacyPatchConverter::isLegacyPatchFile (file ("C.dorn", presetText ({}, "\r"))));
    EXPECT_TRUE (LegacyPatchConverter::isLegacyPatchFile (file ("D.aupreset", aupreset (preset))));
    EXPECT_FALSE (LegacyPatchConverter::isLegacyPatchFile (file ("E.dorn", presetText ({}, "\n", 65))));
    EXPECT_FALSE (LegacyPatchConverter::isLegacyPatchFile (file ("F.dorn", preset.replace ("Old.dorn", "Old.DORN"))));
    EXPECT_FALSE (LegacyPatchConverter::isLegacyPatchFile (file ("G.txt", preset)));
    EXPECT_FALSE (LegacyPatchConverter::isLegacyPatchFile (file ("H.aupreset", preset))); // no payload
    EXPECT_FALSE (LegacyPatchConverter::isLegacyPatchFile (root.folder.getChildFile ("Missing.dorn")));

    // UTF-16 with its byte-order mark reads as the same text.
    juce::MemoryOutputStream utf16;
    utf16.writeShort ((short) 0xfeff);
    for (auto c : preset)
        utf16.writeShort ((short) c);
    const auto wide = root.folder.getChildFile ("Wide.dorn");
    wide.replaceWithData (utf16.getData(), utf16.getDataSize());
    EXPECT_TRUE (LegacyPatchConverter::isLegacyPatchFile (wide));
    EXPECT_EQ (describe (makeConverter().convertLegacyPatch (wide)), "LayerALFORate=0.5");
}

TEST (LegacyConverter, ConvertsLinesByTheNumberTable)
{
    const auto converter = makeConverter();
    struct Case { juce::String text, expected; };
    const Case cases[] = {
        { "138:0.25\n", "LayerALFORate=0.25" },
        { "138:0.333333333\n", "LayerALFORate=0.333333" },
        { "138:1:2\n", "LayerALFORate=1" },
        { "  +138: 7.5e-3\n", "LayerALFORate=0.0075" },
        { "138:x\n", "LayerALFORate=0" },
        { "138:1e99\n", "" },                                            // no value in single precision
        { "255:Strata/Bass\n256:Tape\n", "LayerAInstrument=Library/Strata/Bass|Library LayerBInstrument=Library/Tape|" },
        { "255:None\n256:\n", "LayerAInstrument=| LayerBInstrument=|" },
        { "160:1\n189:1\nabc:1\n187:1\n257:1\n263:x\n0.1\n", "" },       // not in the table, empty IDs, no parameters
        { "-166:1\n166\n", "MasterGain=0" },                             // a negative number; a line without a value
        { "166:0.5\n161:0.75", "MasterGain=0.5" },                       // the unterminated last line is dropped
        { "166:0.5\r\n161:0.75\r\n", "MasterGain=0.5 PhaserMix=0.75" },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree data ("parameter_data");
        EXPECT_TRUE (converter.convertLegacyText (c.text, data)) << c.text;
        auto patch = juce::ValueTree ("patch");
        patch.appendChild (data, nullptr);
        EXPECT_EQ (describe (patch), c.expected) << c.text;
    }

    juce::ValueTree data ("parameter_data");
    EXPECT_FALSE (converter.convertLegacyText ({}, data));

    // The children carry their properties in the file format's order.
    const auto param = LegacyPatchConverter::makeParamTree ("MasterGain", "1");
    const auto layer = LegacyPatchConverter::makeLayerTree ("LayerAInstrument", "p", "c");
    EXPECT_EQ (param.getPropertyName (0).toString() + param.getPropertyName (1).toString(), "idvalue");
    EXPECT_EQ (layer.getPropertyName (0).toString() + layer.getPropertyName (1).toString() + layer.getPropertyName (2).toString(), "idpathcpt");
}

TEST (LegacyConverter, ConvertsFilesAndDecodesAupresetPayloads)
{
    lyrntest::TempDataRoot root;
    const auto converter = makeConverter();
    const auto text = presetText ({ "166:0.5", "255:Strata/Bass" });

    // The whole file name is the patch name: no splitting at another system's
    // separator (Windows has none that a name may hold).
    const juce::String stem = juce::File::getSeparatorChar() == '/' ? "Old\\Warm.Pad" : "Warm.Pad";
    const auto dorn = root.folder.getChildFile (stem + ".dorn");
    ASSERT_TRUE (dorn.replaceWithText (text));
    const auto patch = converter.convertLegacyPatch (dorn);
    ASSERT_TRUE (patch.isValid());
    EXPECT_EQ (patch.getChildWithName ("metadata")["name"].toString(), stem);
    EXPECT_EQ (patch.getChildWithName ("metadata")["instrument"].toString(), "Lyrn IV");
    EXPECT_EQ (describe (patch), "MasterGain=0.5 LayerAInstrument=Library/Strata/Bass|Library");

    const auto au = root.folder.getChildFile ("Warm.aupreset");
    au.replaceWithText (aupreset (text));
    EXPECT_EQ (LegacyPatchConverter::readAupresetText (au), text);
    EXPECT_EQ (describe (converter.convertLegacyPatch (au)), describe (patch));

    // Decoding stops at a space, at "=" and at any character outside the alphabet.
    EXPECT_EQ (LegacyPatchConverter::decodeAupresetPayload ("<data>MTY2OjAuNQo= MTYx</data>"), "166:0.5\n");
    EXPECT_EQ (LegacyPatchConverter::decodeAupresetPayload ("<data>MTY2 OjAuNQo</data>"), "166");
    EXPECT_EQ (LegacyPatchConverter::decodeAupresetPayload ("<data>MTY2OjAuNQ</data>"), "166:0.5");   // a final group of three
    EXPECT_EQ (LegacyPatchConverter::decodeAupresetPayload ("<data>QUIAQ0Q=</data>"), "AB");          // up to the first 0 byte
    EXPECT_EQ (LegacyPatchConverter::decodeAupresetPayload ("<data>6Q==</data>"), juce::String::charToString (0xe9));

    // Without a payload, or with one that decodes to nothing, there is no patch.
    for (auto* content : { "<plist><dict/></plist>", "<data>!!!!</data>", "" })
    {
        au.replaceWithText (content);
        EXPECT_FALSE (converter.convertLegacyPatch (au).isValid()) << content;
    }

    EXPECT_FALSE (converter.convertLegacyPatch (root.folder.getChildFile ("Missing.dorn")).isValid());
    EXPECT_FALSE (converter.convertLegacyData (nullptr, 0, false, "x").isValid());
}
