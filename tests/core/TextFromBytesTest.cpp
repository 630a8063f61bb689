#include "core/DataFolders.h"
#include "core/SafeXml.h"
#include "core/TextFromBytes.h"
#include "library/LegacyPatchConverter.h"
#include "library/PatchFixture.h"
#include "tests/support/ShortTexts.h"

#include <memory>
#include <vector>

namespace
{
/** Bytes that end where a reader's input ends: a block of exactly their size
    with no terminating zero, so that AddressSanitizer sees a byte read past it. */
struct ExactBytes
{
    explicit ExactBytes (const std::vector<unsigned char>& bytes)
        : size (bytes.size()), data (new unsigned char[std::max<size_t> (size, 1)])
    {
        std::copy (bytes.begin(), bytes.end(), data.get());
    }

    size_t size;
    std::unique_ptr<unsigned char[]> data;
};

using lyrntest::chunkAround;
using lyrntest::ShortText;
using lyrntest::shortTexts;

juce::String expectedText (const ShortText& t)
{
    return juce::String (t.text);
}

void writeFile (const juce::File& file, const std::vector<unsigned char>& bytes)
{
    // JUCE deletes a file that is to hold nothing.
    file.deleteFile();
    ASSERT_TRUE (file.create());
    ASSERT_TRUE (bytes.empty() || file.replaceWithData (bytes.data(), bytes.size()));
}

class ShortTextReaders : public lyrntest::PatchFixture
{
protected:
    Lyrn2_PatchManager& manager() { return processor->getPatchManager(); }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
};
} // namespace

TEST (TextFromBytes, ReadsNoByteBeyondItsInput)
{
    for (const auto& t : shortTexts())
    {
        SCOPED_TRACE (t.name);
        const ExactBytes input (t.bytes);
        EXPECT_EQ (corvane::textFromBytes (input.data.get(), input.size), expectedText (t));
    }

    // What every reader relies on beyond that: JUCE's reading of whole texts.
    const juce::String mixed (L"Stra\u00dfe \u266b");
    const auto marked = "\xef\xbb\xbf" + std::string (mixed.toRawUTF8());
    EXPECT_EQ (corvane::textFromBytes (mixed.toRawUTF8(), mixed.getNumBytesAsUTF8()), mixed);
    EXPECT_EQ (corvane::textFromBytes (marked.data(), marked.size()), mixed);
    EXPECT_EQ (corvane::textFromBytes ("\xef\xbb\xbf" "abc", 6), "abc");
    EXPECT_EQ (corvane::textFromBytes ("caf\xe9", 4), juce::String (L"caf\u00e9")); // no UTF-8: Windows-1252
    EXPECT_EQ (corvane::textFromBytes ("\xff\xfe" "a\0b\0", 6), "ab");
    EXPECT_EQ (corvane::textFromBytes (nullptr, 12), "");
}

TEST_F (ShortTextReaders, EveryReaderTakesTextThatStopsShort)
{
    auto& errors = manager().getErrorChannel();
    const auto& converter = manager().getLegacyConverter();
    const auto prefs = corvane::getSpecialFolder (juce::File::commonApplicationDataDirectory)
                           .getChildFile ("Corvane/Tarrowline/Preferences/Tarrowline.prefs");
    const auto defaultLegacyFolder = corvane::getLegacyLibraryFolder();
    const auto patch = userFolder().getChildFile ("Short.xml");
    const auto gain = plainValue (*processor, "MasterGain");

    for (const auto& t : shortTexts())
    {
        SCOPED_TRACE (t.name);

        // A patch file: loading reports it and changes nothing; a rebuild lists it as invalid.
        writeFile (patch, t.bytes);
        errors.clear();
        manager().loadPatchFile (patch.getFullPathName());
        EXPECT_EQ (manager().getCurrentPatchName(), "Z Evizev Ivevid");
        EXPECT_TRUE (errors.getLastMessage().contains ("Short.xml")) << errors.getLastMessage();
        manager().rebuildLibrary (nullptr);
        const auto& invalid = manager().getLibrary().getInvalidList();
        EXPECT_NE (std::find (invalid.begin(), invalid.end(), patch.getFullPathName()), invalid.end());

        // A host state chunk: refused with the restore's message, nothing
        // changes (a chunk without text is no state of ours and goes unsaid).
        errors.clear();
        const ExactBytes chunk (chunkAround (t.bytes));
        processor->setStateInformation (chunk.data.get(), (int) chunk.size);
        lyrntest::pumpMessages();
        EXPECT_EQ (plainValue (*processor, "MasterGain"), gain);
        EXPECT_EQ (manager().getCurrentPatchName(), "Z Evizev Ivevid");

        if (! t.bytes.empty())
        {
            EXPECT_TRUE (errors.getLastMessage().contains ("could not be restored")) << errors.getLastMessage();
        }

        // Legacy presets, from files and from memory: never recognised; the
        // converter makes a patch of any text there is (none from an
        // ".aupreset" without its payload), the same from file and memory.
        const ExactBytes preset (t.bytes);

        for (const bool aupreset : { false, true })
        {
            const auto file = root.folder.getChildFile (aupreset ? "Short.aupreset" : "Short.dorn");
            writeFile (file, t.bytes);
            const bool converts = ! aupreset && expectedText (t).isNotEmpty();
            EXPECT_FALSE (LegacyPatchConverter::isLegacyPatchFile (file));
            EXPECT_EQ (converter.convertLegacyPatch (file).isValid(), converts);
            EXPECT_EQ (converter.convertLegacyData (preset.data.get(), preset.size, aupreset, "Short").isValid(), converts);
        }

        // The earlier product's preferences: no entry, so the default folder.
        writeFile (prefs, t.bytes);
        EXPECT_EQ (corvane::getLegacyLibraryFolder(), defaultLegacyFolder);
    }
}
