#include "core/DataFolders.h"
#include "core/SafeXml.h"
#include "core/TextFromBytes.h"
#include "library/LegacyPatchConverter.h"
#include "library/PatchFixture.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/ShortTexts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if JUCE_LINUX
 #include <sys/mman.h>
 #include <sys/resource.h>
 #include <unistd.h>
#endif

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

// Each way of reading that the header names. A character outside the basic
// plane sent as UTF-16 reads as that character, not as its two halves, which
// no valid UTF-8 holds (JUCE's own decoder splits it); a half without its
// partner stays as JUCE reads it. One byte alone reads as its value, as JUCE
// reads it.
TEST (TextFromBytes, ReadsEachEncodingAsItsHeaderSays)
{
    const auto halfAlone = [] (juce::juce_wchar half) { return juce::String::charToString (half); };
    const auto grin = juce::String::charToString (0x1f600), clef = juce::String::charToString (0x1d11e);

    struct Row { const char* name; std::vector<unsigned char> bytes; juce::String text; };
    const Row rows[] = {
        { "UTF-16 LE, a character outside the basic plane", { 0xff, 0xfe, 0x3d, 0xd8, 0x00, 0xde }, grin },
        { "UTF-16 BE, a character outside the basic plane", { 0xfe, 0xff, 0xd8, 0x3d, 0xde, 0x00 }, grin },
        { "UTF-16 LE, one amid others", { 0xff, 0xfe, 'a', 0, 0x34, 0xd8, 0x1e, 0xdd, 'b', 0 }, "a" + clef + "b" },
        { "UTF-16 LE, the highest there is", { 0xff, 0xfe, 0xff, 0xdb, 0xff, 0xdf },
          juce::String::charToString (0x10ffff) },
        { "UTF-16 LE, a high half last", { 0xff, 0xfe, 'a', 0, 0x3d, 0xd8 }, "a" + halfAlone (0xd83d) },
        { "UTF-16 LE, a high half before a letter", { 0xff, 0xfe, 0x3d, 0xd8, 'a', 0 }, halfAlone (0xd83d) + "a" },
        { "UTF-16 LE, a low half alone", { 0xff, 0xfe, 0x00, 0xde, 'a', 0 }, halfAlone (0xde00) + "a" },
        { "UTF-16 LE, two high halves, then a low one", { 0xff, 0xfe, 0x3d, 0xd8, 0x3d, 0xd8, 0x00, 0xde },
          halfAlone (0xd83d) + grin },
        { "UTF-16 LE, a pair cut by the end", { 0xff, 0xfe, 0x3d, 0xd8, 0x00 }, halfAlone (0xd83d) },
        { "UTF-16 LE, text up to a zero", { 0xff, 0xfe, 'a', 0, 0, 0, 'b', 0 }, "a" },
        { "UTF-16 BE, the basic plane", { 0xfe, 0xff, 0x00, 0xe9, 0x26, 0x6b }, juce::String (L"\u00e9\u266b") },
        { "UTF-8, a character outside the basic plane", { 0xf0, 0x9f, 0x98, 0x80 }, grin },
        { "UTF-8 text up to a zero", { 'a', 0, 'b' }, "a" },
        { "one byte 0x80 alone", { 0x80 }, halfAlone (0x80) },
        { "one byte 0x9f alone", { 0x9f }, halfAlone (0x9f) },
        { "no UTF-8, Windows-1252", { 0x80, 0x9f, 'a' }, juce::String (L"\u20ac\u0178a") },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const ExactBytes input (row.bytes);
        const auto text = corvane::textFromBytes (input.data.get(), input.size);
        EXPECT_EQ (text, row.text);
        EXPECT_EQ (text.length(), row.text.length());
    }
}

#if JUCE_LINUX
namespace
{
/** Reads a gigabyte of text (the largest read) with the address space limited
    to what the process has: 0 when it reads as empty text. */
int readWithNoMemoryLeft()
{
    constexpr size_t size = 1 << 30;
    auto* bytes = static_cast<char*> (mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));

    if (bytes == MAP_FAILED)
        return 2;

    std::memcpy (bytes, "text", 4); // what a copy would read

    long pages = 0;

    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld", &pages) != 1)
            pages = 0;

        std::fclose (statm);
    }

    const rlimit limit { (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + (64 << 20), RLIM_INFINITY };

    if (pages == 0 || setrlimit (RLIMIT_AS, &limit) != 0)
        return 3;

    return corvane::textFromBytes (bytes, size).isEmpty() ? 0 : 1;
}
} // namespace

// Text near the largest size read, with no memory left for its copy: empty
// text, as for text too large, rather than a copy written through a null
// pointer. In a child, whose address space is limited.
TEST (TextFromBytes, TextThatFindsNoMemoryReadsAsEmpty)
{
    if (lyrntest::underSanitizers)
        GTEST_SKIP() << "a sanitizer's shadow memory takes the address space: a limit on it stops the process first";

    EXPECT_EXIT (std::_Exit (readWithNoMemoryLeft()), testing::ExitedWithCode (0), "");
}
#endif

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
