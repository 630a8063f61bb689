// The patch file loader: any file must read as a patch or be refused with a
// reason, what it reads must write and read back the same, and loading it
// into the instrument must work or change nothing.

#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/FuzzWorld.h"
#include "tests/support/ShortTexts.h"

#include <cstring>

namespace lyrnfuzz
{
void setUp()
{
    world::setUp();
}

std::vector<juce::MemoryBlock> seeds()
{
    std::vector<juce::MemoryBlock> result;

    for (auto name : { "Init", "Z Evizev Ivevid" })
    {
        juce::MemoryBlock bytes;
        world::factoryPatchesFolder().getChildFile (juce::String (name) + ".xml").loadFileAsData (bytes);
        result.push_back (bytes);
    }

    // One patch of an expansion bank, and a short hand-written one.
    for (auto& f : world::factoryPatchesFolder().findChildFiles (juce::File::findFiles, false, "*.xml"))
    {
        if (f.loadFileAsString().contains ("cpt=\"Dusk_Tapes"))
        {
            juce::MemoryBlock bytes;
            f.loadFileAsData (bytes);
            result.push_back (bytes);
            break;
        }
    }

    // A factory patch with a value attribute named as JUCE names binary data:
    // it read as such once, and its written copy then read back differently.
    {
        const auto init = world::factoryPatchesFolder().getChildFile ("Init.xml").loadFileAsString();
        const auto at = init.indexOf (" value=\"");
        jassert (at > 0);
        const auto renamed = init.substring (0, at) + " base64:value=\"" + init.substring (at + 8);
        result.emplace_back (renamed.toRawUTF8(), renamed.getNumBytesAsUTF8());
    }

    const char* small = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<patch><metadata name=\"S\" collection=\"User\" types=\"Pad,Lead\"/>"
                        "<parameter_data><PARAM id=\"MasterGain\" value=\"0.5\"/><PARAM id=\"LayerACutoff\" value=\"1e3\"/>"
                        "<Layer id=\"LayerAInstrument\" path=\"Library/Strata/Bass\" cpt=\"Library\"/></parameter_data></patch>";
    result.emplace_back (small, std::strlen (small));

    // Text that stops short, as an editor may save an empty file with a mark.
    for (const auto& t : lyrntest::shortTexts())
        result.emplace_back (t.bytes.data(), t.bytes.size());

    return result;
}

void fuzzOne (const std::uint8_t* data, std::size_t size)
{
    const auto file = world::userPatchesFolder().getChildFile ("Fuzz.xml");
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);

    juce::String error;
    const auto patch = KvJuce_UniversalPatchManager::readPatchFile (file, error);

    if (patch.isValid() != error.isEmpty())
        fail ("a patch was read with an error, or refused without one");

    if (patch.isValid())
    {
        const auto copy = world::userPatchesFolder().getChildFile ("Fuzz copy.xml");

        if (! KvJuce_UniversalPatchManager::writePatchFile (patch, copy))
            fail ("a patch that was read could not be written");

        juce::String copyError;
        const auto back = KvJuce_UniversalPatchManager::readPatchFile (copy, copyError);

        if (! back.isEquivalentTo (patch))
            fail ("a written patch reads back differently");
    }

    world::processor().getPatchManager().loadPatchFile (file.getFullPathName());
    world::pump();
}
} // namespace lyrnfuzz
