// The legacy preset converter: any ".dorn" or ".aupreset" content must convert
// or give no patch; a converted patch holds only settings the instrument has
// (finite numbers) and layer paths inside the library, reads the same from a
// file as from memory, and writes out to a patch file that reads back the same.

#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/FuzzWorld.h"

#include "core/TextFromBytes.h"
#include "library/KvJuce_UniversalPatchManager.h"
#include "library/LegacyPatchConverter.h"
#include "tests/support/ShortTexts.h"

#include <cmath>

namespace lyrnfuzz
{
namespace
{
/** A preset of the earlier product: 66 numbered lines, the last naming it. */
juce::String presetText (const juce::StringArray& extra)
{
    juce::StringArray lines { "0.1" };

    for (int number = 128; lines.size() < 65; ++number)
        lines.add (juce::String (number) + ":" + juce::String (0.25 * (number % 5)));

    lines.add ("Warm Pad.dorn");
    lines.addArray (extra);
    return lines.joinIntoString ("\n") + "\n";
}

juce::String aupresetAround (const juce::String& text)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n<key>jucePluginState</key>\n<data>\n"
           + juce::Base64::toBase64 (text.toRawUTF8(), text.getNumBytesAsUTF8()) + "\n</data>\n</dict></plist>\n";
}

juce::MemoryBlock seed (char mode, const juce::String& body)
{
    juce::MemoryBlock block (&mode, 1);
    block.append (body.toRawUTF8(), body.getNumBytesAsUTF8());
    return block;
}

void checkPatch (const juce::ValueTree& patch, Lyrn2AudioProcessor& p)
{
    if (! patch.hasType ("patch") || patch.getChildWithName ("metadata")["name"] != "Fuzz")
        fail ("a converted patch is not the named empty patch");

    for (const auto& child : patch.getChildWithName ("parameter_data"))
    {
        const auto id = child["id"].toString();

        if (child.hasType ("Layer"))
        {
            const auto path = child["path"].toString();

            if ((id != "LayerAInstrument" && id != "LayerBInstrument")
                || (path.isNotEmpty() && (! path.startsWith ("Library/") || child["cpt"] != p.getBankManager().getCptForPath (path))))
                fail ("a converted layer names no layer or a path outside the library");
        }
        else if (! child.hasType ("PARAM") || p.getValueTreeState().getParameter (id) == nullptr
                 || ! std::isfinite (child["value"].toString().getDoubleValue()))
        {
            fail ("a converted setting is no parameter of the instrument or no finite number");
        }
    }
}
} // namespace

void setUp()
{
    world::setUp();
}

std::vector<juce::MemoryBlock> seeds()
{
    const auto plain = presetText ({});
    const auto layered = presetText ({ "255:Strata/Bass", "256:None", "166:1e39", "290: 2", "-128:1", "187:x" });

    // Mode byte: bit 0 an ".aupreset"; bit 1 (with bit 0) text to be wrapped
    // into one here, so that mutations reach the preset text inside.
    std::vector<juce::MemoryBlock> result { seed (0, plain), seed (0, layered), seed (1, aupresetAround (layered)), seed (3, layered) };

    // Text that stops short, in each mode; the first read one byte past a
    // UTF-8 mark once (mode byte 0x80, then the mark).
    for (const auto& t : lyrntest::shortTexts())
    {
        for (const unsigned char mode : { 0x80, 0x01, 0x03 })
        {
            result.emplace_back (&mode, 1);
            result.back().append (t.bytes.data(), t.bytes.size());
        }
    }

    return result;
}

void fuzzOne (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;

    const bool aupreset = (data[0] & 1) != 0;
    juce::MemoryBlock content (data + 1, size - 1);

    if ((data[0] & 3) == 3)
    {
        const auto wrapped = aupresetAround (corvane::textFromBytes (content.getData(), content.getSize()));
        content = juce::MemoryBlock (wrapped.toRawUTF8(), wrapped.getNumBytesAsUTF8());
    }

    auto& p = world::processor();
    const auto& converter = p.getPatchManager().getLegacyConverter();
    const auto text = LegacyPatchConverter::presetTextFromData (content.getData(), content.getSize(), aupreset);
    const auto patch = converter.convertLegacyData (content.getData(), content.getSize(), aupreset, "Fuzz");

    if (patch.isValid() == text.isEmpty())
        fail ("a preset converted without text, or text gave no patch");

    // The file route gives the same.
    const auto file = world::sandbox().getChildFile (aupreset ? "Fuzz.aupreset" : "Fuzz.dorn");
    file.replaceWithData (content.getData(), content.getSize());

    if (LegacyPatchConverter::isLegacyPatchFile (file) != LegacyPatchConverter::isLegacyPresetText (text))
        fail ("the file and its content are recognised differently");

    const auto fromFile = converter.convertLegacyPatch (file);

    if (fromFile.isValid() != patch.isValid() || (patch.isValid() && ! fromFile.isEquivalentTo (patch)))
        fail ("the file converts differently from its content");

    if (! patch.isValid())
        return;

    checkPatch (patch, p);

    const auto written = world::userPatchesFolder().getChildFile ("Fuzz.xml");
    juce::String error;

    if (! KvJuce_UniversalPatchManager::writePatchFile (patch, written))
        fail ("a converted patch could not be written");

    const auto back = KvJuce_UniversalPatchManager::readPatchFile (written, error);

    if (! back.isEquivalentTo (patch))
        fail ("a converted patch does not read back the same");
}
} // namespace lyrnfuzz
