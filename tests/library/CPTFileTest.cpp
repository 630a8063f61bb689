/*
 * Tests the CPT archive reader and its cipher. The cipher is checked against an XTEA unit vector,
 * with the bulk form compared word by word against the single-unit form. `CPTWriter` builds plain
 * and enciphered archives from seeded random bytes, and the reader must list, find, load and
 * stream every entry, including across 4096-byte page boundaries. Corrupted copies of a good
 * archive must fail with a fixed message and code. Further tests cover streams whose file shrinks
 * or vanishes, and temp-file extraction that refuses entry names reaching outside the temporary
 * folder.
 */
#include "library/Pellar4_kvlCPTFile.h"
#include "tests/TestFolders.h"
#include "tools/CPTWriter.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

using corvane::kvl::CPTCipher;
using corvane::kvl::CPTFile;
using corvane::kvl::Exception;

namespace
{
// The same seed always regenerates the same bytes, so expected contents are rebuilt for comparison
// rather than stored.
juce::MemoryBlock randomBytes (int size, int seed)
{
    juce::MemoryBlock b ((size_t) size);
    juce::Random r (seed);
    for (int i = 0; i < size; ++i)
        static_cast<juce::uint8*> (b.getData())[i] = (juce::uint8) r.nextInt (256);
    return b;
}

// A name containing a character outside ASCII exercises how names are stored and matched.
const juce::String latinName = juce::String ("Bank/caf") + juce::String::charToString ((juce::juce_wchar) 0xE9) + ".wav";

/** Folders, a name with byte 0xE9, an empty entry, a duplicate name and a
    multi-page entry that ends inside the file's last, short block. */
content::CPTWriter sampleArchive()
{
    content::CPTWriter w;
    w.addFile ("Bank/Sub/one.aif", randomBytes (300, 1));
    w.addFile (latinName, randomBytes (50, 2));
    w.addFile ("Bank/empty.wav", {});
    // A second entry with the same name; lookups are expected to return the first.
    w.addFile ("Bank/Sub/one.aif", randomBytes (20, 3));
    // 10001 bytes spans three 4096-byte pages and ends partway through the last.
    w.addFile ("Bank/big.aif", randomBytes (10001, 4));
    return w;
}

// Folds the outcome into one string, "message (code)" or "opened", so each corruption case
// compares a single value.
juce::String failureOf (const juce::File& file)
{
    try
    {
        CPTFile archive (file.getFullPathName());
    }
    catch (const Exception& e)
    {
        return e.getMessage() + " (" + juce::String (e.getCode()) + ")";
    }

    return "opened";
}

// Writes `v` little-endian: for example, 0x00FFFFFF becomes the bytes FF FF FF 00.
void poke32 (juce::MemoryBlock& b, size_t at, juce::uint32 v)
{
    const juce::uint8 le[4] = { (juce::uint8) v, (juce::uint8) (v >> 8), (juce::uint8) (v >> 16), (juce::uint8) (v >> 24) };
    std::memcpy (static_cast<char*> (b.getData()) + at, le, 4);
}
} // namespace

TEST (CPTCipher, MatchesPublishedXteaVectorBothWays)
{
    const CPTCipher::Key key { 0x00010203u, 0x04050607u, 0x08090A0Bu, 0x0C0D0E0Fu };
    std::uint32_t v[2] = { 0x41424344u, 0x45464748u };
    CPTCipher::encipherUnit (v, key);
    EXPECT_EQ (v[0], 0x497DF3D0u);
    EXPECT_EQ (v[1], 0x72612CB5u);
    CPTCipher::decipherUnit (v, key);
    EXPECT_EQ (v[0], 0x41424344u);
    EXPECT_EQ (v[1], 0x45464748u);

    // Bulk (many units at a time) agrees with the single-unit form, big-endian words.
    auto data = randomBytes (8 * 83, 9);
    auto copy = data;
    // The bulk call treats the buffer as pairs of big-endian 32-bit words; the loop re-enciphers
    // each original 8-byte unit singly and compares, for all 83 units.
    CPTCipher::encipher (data.getData(), data.getSize(), key);
    for (size_t u = 0; u < 83; ++u)
    {
        auto* p = static_cast<const juce::uint8*> (copy.getData()) + u * 8;
        std::uint32_t w[2] = { juce::ByteOrder::bigEndianInt (p), juce::ByteOrder::bigEndianInt (p + 4) };
        CPTCipher::encipherUnit (w, key);
        auto* q = static_cast<const juce::uint8*> (data.getData()) + u * 8;
        ASSERT_EQ (w[0], juce::ByteOrder::bigEndianInt (q));
        ASSERT_EQ (w[1], juce::ByteOrder::bigEndianInt (q + 4));
    }
    CPTCipher::decipher (data.getData(), data.getSize(), key);
    EXPECT_EQ (data, copy);
}

// The parameter selects an enciphered archive (true) or a plain one (false).
class CPTRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P (CPTRoundTrip, ListsAndStreamsEveryEntry)
{
    const bool enciphered = GetParam();
    lyrntest::TempDataRoot root;
    const auto file = root.folder.getChildFile ("a.cpt2");
    ASSERT_TRUE (sampleArchive().write (file, enciphered, 0xC0FFEEu));

    CPTFile archive (file.getFullPathName());
    EXPECT_EQ (archive.isEnciphered(), enciphered);

    juce::StringArray info;
    archive.getInfo (info);
    EXPECT_TRUE (info[0].startsWith ("CPT Version: 1\nSize: "));
    EXPECT_EQ (info[1], enciphered ? "Encrypted" : "Not Encrypted");
    // Two summary lines, plus seven for this archive's records: five files and the folders "Bank"
    // and "Bank/Sub".
    EXPECT_EQ (info.size(), 2 + 7);

    EXPECT_TRUE (archive.isDirectory ("Bank/Sub"));
    EXPECT_FALSE (archive.isDirectory ("Bank/big.aif"));
    EXPECT_TRUE (archive.exists (latinName));
    // Name lookup is case-sensitive.
    EXPECT_FALSE (archive.exists ("bank/big.aif"));

    juce::StringArray children, none;
    // Lists only direct children, in write order, with "Bank/Sub" given once although it holds two
    // entries.
    archive.listDirectory ("Bank", children);
    juce::StringArray expected { "Bank/Sub" };
    expected.add (latinName);
    expected.addArray (juce::StringArray { "Bank/empty.wav", "Bank/big.aif" });
    EXPECT_EQ (children, expected);
    // Listing a file or a missing folder adds nothing.
    archive.listDirectory ("Bank/big.aif", none);
    archive.listDirectory ("Nope", none);
    EXPECT_TRUE (none.isEmpty());

    EXPECT_EQ (archive.loadEntry ("Bank/Sub/one.aif"), randomBytes (300, 1)); // the first of two
    EXPECT_EQ (archive.loadEntry (latinName), randomBytes (50, 2));
    EXPECT_EQ (archive.loadEntry ("Bank/big.aif"), randomBytes (10001, 4));
    EXPECT_TRUE (archive.loadEntry ("Bank/empty.wav").isEmpty());
    EXPECT_EQ (archive.createInputStream ("missing"), nullptr);

    auto in = archive.openEntry ("Bank/big.aif");
    ASSERT_NE (in, nullptr);
    char buffer[16];
    // Seek modes as the reads below show them: 0 from the start, 1 from the current position, 2
    // from the end.
    in->seek (4090, 0);
    // Bytes 4090 to 4105 straddle the first 4096-byte page boundary.
    EXPECT_EQ (in->read (buffer, 16), 16); // across a page boundary
    EXPECT_EQ (0, std::memcmp (buffer, static_cast<const char*> (randomBytes (10001, 4).getData()) + 4090, 16));
    in->seek (0, 2);
    EXPECT_TRUE (in->isExhausted());
    EXPECT_EQ (in->read (buffer, 16), 0);
    in->seek (-3, 1);
    EXPECT_EQ (in->read (buffer, 16), 3);
    EXPECT_EQ (in->read (buffer, 0), 0);

    // A copy is independent of the reader it came from.
    CPTFile copy (archive);
    EXPECT_EQ (copy.loadEntry (latinName), randomBytes (50, 2));
}

INSTANTIATE_TEST_SUITE_P (PlainAndEnciphered, CPTRoundTrip, ::testing::Bool());

TEST (CPTFile, CorruptArchivesFailWithTheirMessage)
{
    lyrntest::TempDataRoot root;
    const auto good = sampleArchive().build (false, 0);
    // Cases locate fields from these offsets: the magic at the container start, the version at +6,
    // the INFO tag at +12 with its length at +16, then the IDX! tag and the entry count just
    // before the first record.
    const size_t header = 4096, firstRecord = header + 20 + 15 /* info */ + 12;

    struct Case { const char* name; std::function<void (juce::MemoryBlock&)> mutate; juce::String expected; };
    const Case cases[] = {
        { "intact", [] (juce::MemoryBlock&) {}, "opened" },
        { "flag 2 is plain", [] (juce::MemoryBlock& b) { b[0] = 2; }, "opened" },
        { "flag 255 is plain", [] (juce::MemoryBlock& b) { b[0] = (char) 255; }, "opened" },
        { "truncated", [] (juce::MemoryBlock& b) { b.setSize (6000); }, "Unequal block size, data invalid (1)" },
        { "bad magic", [=] (juce::MemoryBlock& b) { poke32 (b, header, 0xF00B00FEu); }, "Not a valid CPT2 file (-64444)" },
        { "wrong version", [=] (juce::MemoryBlock& b) { b[header + 6] = 1; }, "Wrong Version of CPT File (-64444)" },
        { "no INFO", [=] (juce::MemoryBlock& b) { b[header + 12] = 'X'; }, "Invalid CPT File (-64444)" },
        { "no IDX!", [=] (juce::MemoryBlock& b) { b[firstRecord - 12] = 'X'; }, "Invalid CPT File (-64444)" },
        { "oversized info length", [=] (juce::MemoryBlock& b) { poke32 (b, header + 16, 0xFFFFFF00u); }, "Invalid CPT File (-64444)" },
        { "oversized entry count", [=] (juce::MemoryBlock& b) { poke32 (b, firstRecord - 4, 0x10000000u); }, "Invalid CPT File (-64444)" },
        { "oversized name length", [=] (juce::MemoryBlock& b) { poke32 (b, firstRecord + 2, 0x7FFFFFFFu); }, "Invalid CPT File (-64444)" },
        // The first record is the folder "Bank": flag, length, 4 name bytes, offset, size.
        { "entry past the end", [=] (juce::MemoryBlock& b) { poke32 (b, firstRecord + 10, 0x00FFFFFFu); poke32 (b, firstRecord + 14, 1); }, "Invalid CPT File (-64444)" },
        { "entry size above 2 GB", [=] (juce::MemoryBlock& b) { poke32 (b, firstRecord + 14, 0x80000000u); }, "Invalid CPT File (-64444)" },
    };

    for (auto& c : cases)
    {
        // Each case mutates a fresh copy of the good bytes and overwrites the same file, so cases
        // do not accumulate.
        auto bytes = good;
        c.mutate (bytes);
        const auto file = root.folder.getChildFile ("case.cpt2");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_EQ (failureOf (file), c.expected) << c.name;
    }

    EXPECT_EQ (failureOf (root.folder.getChildFile ("absent.cpt2")), "Couldn't open file (-69999)");

    // An archive with no entries opens; every lookup answers nothing.
    const auto emptyFile = root.folder.getChildFile ("empty.cpt2");
    ASSERT_TRUE (content::CPTWriter().write (emptyFile, true, 7));
    CPTFile empty (emptyFile.getFullPathName());
    EXPECT_TRUE (empty.getEntries().empty());
    EXPECT_EQ (empty.openEntry ("x"), nullptr);
}

TEST (CPTFileInput, ShortPageNeverServesStaleBytesAndUnsupportedCallThrows)
{
    lyrntest::TempDataRoot root;
    const auto file = root.folder.getChildFile ("a.cpt2");
    ASSERT_TRUE (sampleArchive().write (file, false, 0));
    CPTFile archive (file.getFullPathName());
    // The entry's offset lets the file be cut at a known point inside its data.
    const auto* entry = archive.findEntry ("Bank/big.aif");
    ASSERT_NE (entry, nullptr);

    auto in = archive.openEntry ("Bank/big.aif");
    char buffer[6000];
    // This first read loads the entry's first page, which could otherwise linger after the file
    // shrinks.
    ASSERT_EQ (in->read (buffer, 100), 100);

    // The archive shrinks under the open stream: what is gone reads as nothing.
    {
        juce::FileOutputStream shrink (file);
        ASSERT_TRUE (shrink.openedOk());
        // Cutting at offset + 5000 leaves exactly the first 5000 bytes of the entry.
        ASSERT_TRUE (shrink.setPosition ((juce::int64) entry->offset + 5000));
        ASSERT_TRUE (shrink.truncate().wasOk());
    }
    in->seek (4096, 0);
    // From position 4096 only 5000 - 4096 = 904 bytes remain, and the read returns just those,
    // without stale bytes.
    EXPECT_EQ (in->read (buffer, 6000), 5000 - 4096);

    EXPECT_THROW (in->getFile(), Exception);

    // An entry stream on a vanished archive cannot be opened at all.
    in.reset();
    ASSERT_TRUE (file.deleteFile());
    EXPECT_EQ (archive.openEntry ("Bank/big.aif"), nullptr);
    // Constructing a stream directly on a missing file throws, whereas `openEntry` returns null.
    EXPECT_THROW (corvane::kvl::CPTFileInput (file.getFullPathName(), 0, 10, {}, false), Exception);
}

TEST (CPTFile, ExtractsOnceAndNeverOutsideItsFolder)
{
    lyrntest::TempDataRoot root;
    const auto temp = root.folder.getChildFile ("tmp");
    temp.createDirectory();
    // Redirects temporary files under the test root so extracted copies can be counted and are
    // removed with the root.
    lyrntest::setTemporaryFolder (temp);

    content::CPTWriter w;
    w.addFile ("Img/knob.png", randomBytes (5000, 5));
    // Each of these names uses a parent step, a leading slash, a drive prefix or a backslash, and
    // extraction must refuse them all.
    w.addFile ("../escape.png", randomBytes (10, 6));
    w.addFile ("/abs.png", randomBytes (10, 6));
    w.addFile ("C:evil.png", randomBytes (10, 6));
    w.addFile ("Img\\back.png", randomBytes (10, 6));
    const auto file = root.folder.getChildFile ("r.cpt2");
    ASSERT_TRUE (w.write (file, true, 99));

    Pellar4_kvlCPTFile archive (file.getFullPathName());
    const auto extracted = archive.extractToTempFile ("Img/knob.png");
    // `Pellar4_kvlCPTFile` keeps the entry's relative path under the temporary folder.
    EXPECT_EQ (extracted, temp.getChildFile ("Img/knob.png"));
    juce::MemoryBlock bytes;
    extracted.loadFileAsData (bytes);
    EXPECT_EQ (bytes, randomBytes (5000, 5));

    // A second extraction returns the existing file as it is.
    extracted.replaceWithText ("kept");
    EXPECT_EQ (archive.extractToTempFile ("Img/knob.png").loadFileAsString(), "kept");

    // The base reader names the copy after the module and the entry stem.
    CPTFile plainReader (file.getFullPathName());
    const auto stemCopy = plainReader.extractToTempFile ("Img/knob.png");
    EXPECT_EQ (stemCopy.getFileName(), "knob.corvane");
    EXPECT_TRUE (stemCopy.isAChildOf (temp));

    for (auto* bad : { "../escape.png", "/abs.png", "C:evil.png", "Img\\back.png" })
    {
        // Both readers return an empty `File` for each refused name.
        EXPECT_EQ (archive.extractToTempFile (bad), juce::File()) << bad;
        EXPECT_EQ (plainReader.extractToTempFile (bad), juce::File()) << bad;
    }

    EXPECT_FALSE (root.folder.getChildFile ("escape.png").exists());
    // Only the two accepted copies remain: `Img/knob.png` and `knob.corvane`.
    EXPECT_EQ (temp.findChildFiles (juce::File::findFiles, true).size(), 2); // no temporary leftovers
    // Restores the default temporary folder for later tests.
    lyrntest::setTemporaryFolder ({});
}
