/*
 * Tests that XML from patch files, library rebuilds, collection exports and host state chunks is
 * refused when it nests too deeply, declares entities, or names external subsets, and that no text
 * from a file such a document references ends up anywhere the instrument writes or keeps. The
 * direct tests run corvane::findXmlHazard and parseXmlText over a table of documents, some
 * accepted and some refused, and check that a "base64:" attribute name stays plain text through
 * parsing, tree conversion and writing back. documentText builds the hostile documents, chunkOf
 * wraps them as a state chunk, and the HostileXml fixture gives a processor and its patch manager.
 */
#include "browser/KvJuce_UPB_CollectionFile.h"
#include "core/SafeXml.h"
#include "library/PatchFixture.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TestEnvironment.h"


namespace
{
// A marker written into files on disk; finding it in any output would mean a referenced file was
// read.
constexpr const char* secret = "SECRET-7f3a";

/** A patch (or, with root "STATE", a host state) with everything a valid one
    has, a prologue before its root and extra markup inside "parameter_data". */
juce::String documentText (const juce::String& root, const juce::String& prologue, const juce::String& name, const juce::String& inner)
{
    // MasterGain is set to 0.01 in every document, so if a load wrongly succeeded the gain would
    // change and the check would fail.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prologue + "\n<" + root + ">"
           "<metadata name=\"" + name + "\" author=\"\" collection=\"Hostile\" notes=\"\" category=\"\" types=\"\" timbres=\"\""
           " favourite=\"0\" instrument=\"Lyrn IV\"/><parameter_data><PARAM id=\"MasterGain\" value=\"0.01\"/>"
           + inner + "</parameter_data></" + root + ">";
}

// Builds depth nested empty elements, for example depth 2 gives "<a><a></a></a>".
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

// Wraps text as a state chunk: a header int, the UTF-8 byte count, the bytes themselves, then one
// zero byte.
juce::MemoryBlock chunkOf (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

using lyrntest::peakResidentKilobytes;

class HostileXml : public lyrntest::PatchFixture
{
protected:
    // Reaches the patch manager through the processor, so loads and state restores act on the same
    // instance.
    Lyrn2_PatchManager& manager() { return processor->getPatchManager(); }

    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
};
} // namespace

TEST_F (HostileXml, DeepOrEntityCarryingFilesAndChunksAreRefusedEverywhere)
{
    // One marker file sits beside the hostile patch and another lies outside the user folder, to
    // test both relative and absolute references.
    const auto folder = userFolder();
    folder.createDirectory();
    folder.getChildFile ("secret.txt").replaceWithText (juce::String (secret) + " and the rest of the file");
    const auto elsewhere = root.folder.getChildFile ("elsewhere").getChildFile ("secret.txt");
    elsewhere.create();
    elsewhere.replaceWithText (juce::String (secret) + " far away");

    // Declares a parameter entity that reads the given path and a general entity x built from it,
    // so "&x;" in the name would pull the file's text into the patch.
    const auto external = [] (const juce::String& path)
    {
        return "<!DOCTYPE patch [ <!ENTITY % p SYSTEM \"" + path + "\" > <!ENTITY x %p; > ]>";
    };

    struct Case { const char* name; juce::String prologue, metadataName, inner; };
    const Case cases[] = {
        { "depth 1,000", {}, "Deep", nested (1000) },
        { "depth 40,000", {}, "Deep", nested (40000) },
        { "depth 200,000", {}, "Deep", nested (200000) },
        { "internal subset", "<!DOCTYPE patch [ <!ENTITY s \"inner text\"> ]>", "&s;", {} },
        { "external entity, sibling", external ("secret.txt"), "&x;", {} },
        { "external entity, absolute", external (elsewhere.getFullPathName()), "&x;", {} },
        { "external subset /dev/zero", "<!DOCTYPE patch SYSTEM \"/dev/zero\">", "&x;", {} },
    };

    // Peak resident memory before the loop; depth 200,000 and the external subset must not drive
    // it far above this.
    const auto peakBefore = peakResidentKilobytes();
    auto& errors = manager().getErrorChannel();
    auto& library = manager().getLibrary();
    // The gain before any load; each part of the loop checks that it stays unchanged.
    const auto gain = plainValue (*processor, "MasterGain");
    const auto hostile = folder.getChildFile ("Hostile.xml");
    const auto exported = root.folder.getChildFile ("Hostile.Lyr4Col");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The same file is rewritten for every case, so the library sees one path whose content
        // changes.
        hostile.replaceWithText (documentText ("patch", c.prologue, c.metadataName, c.inner));

        // Load: nothing changes, the file is named in the report.
        errors.clear();
        manager().loadPatchFile (hostile.getFullPathName());
        // A refused load leaves the current patch name as it was.
        EXPECT_EQ (manager().getCurrentPatchName(), "Z Evizev Ivevid");
        EXPECT_EQ (plainValue (*processor, "MasterGain"), gain);
        // The error report must name the file that was refused.
        EXPECT_TRUE (errors.getLastMessage().contains ("Hostile.xml")) << errors.getLastMessage();

        // Rebuild: listed as invalid, never indexed.
        manager().rebuildLibrary (nullptr);
        // After a rebuild the file's full path must appear among the invalid entries.
        EXPECT_NE (std::find (library.getInvalidList().begin(), library.getInvalidList().end(), hostile.getFullPathName()),
                   library.getInvalidList().end());

        // Export: an entry that once named a good patch now names this file.
        library.replaceEntry (juce::ValueTree ("Patch", { { "name", "Was Fine" }, { "collection", "Hostile" }, { "path", hostile.getFullPathName() } }));
        // Collects the paths the export could not read; a library entry pointing at the hostile
        // file must end up here and not in the collection.
        juce::StringArray unreadable;
        // The export as a whole still succeeds; what it writes must contain zero patches, with the
        // single bad path reported.
        ASSERT_TRUE (KvJuce_UPB_CollectionFile::exportCollection (library.getLibraryTree(), "Hostile", exported, &unreadable));
        EXPECT_EQ (KvJuce_UPB_CollectionFile::read (exported).getNumChildren(), 0);
        EXPECT_TRUE (unreadable.size() == 1 && unreadable[0].contains ("Hostile.xml")) << unreadable.joinIntoString ("\n");

        // Host state: the same document as a chunk.
        errors.clear();
        // The same document with root STATE, so the state reader faces the same hazards as the
        // file reader.
        const auto chunk = chunkOf (documentText ("STATE", c.prologue, c.metadataName, c.inner));
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        // Runs pending message-thread work, so that any part of the restore posted there is done
        // before the checks.
        lyrntest::pumpMessages();
        EXPECT_EQ (manager().getCurrentPatchName(), "Z Evizev Ivevid");
        EXPECT_EQ (plainValue (*processor, "MasterGain"), gain);
        EXPECT_TRUE (errors.getLastMessage().contains ("could not be restored")) << errors.getLastMessage();

        // No byte of a secret anywhere the instrument writes or keeps.
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        juce::MemoryBlock collection;
        exported.loadFileAsData (collection);
        // Every output the instrument writes or keeps: host state, the exported collection bytes,
        // the library in memory and on disk, the current patch, and all error messages.
        const juce::String places[] = { state.toString(), collection.toString(),
                                        library.copyForSaving().toXmlString(),
                                        corvane::loadCompressedValueTree (library.getLibraryFile()).toXmlString(),
                                        manager().getCurrentPatch().toXmlString(), errors.getMessages().joinIntoString ("\n") };

        for (const auto& text : places)
            EXPECT_FALSE (text.contains (secret));
    }

    // A sanitizer's shadow memory would count as resident.
    if (! lyrntest::underSanitizers)
    {
        // 256 * 1024 kilobytes, so peak resident memory may grow by less than 256 MiB across all
        // cases.
        EXPECT_LT (peakResidentKilobytes() - peakBefore, 256 * 1024);
    }
}

TEST (SafeXml, RefusesWhatTheParserWouldReadDifferentlyAndTakesOurOwnFiles)
{
    struct Case { const char* name; juce::String text; bool refused; };
    const Case cases[] = {
        { "our own patch", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<patch>\r\n  <metadata name=\"A &amp; B\" notes=\"x&#10;y&#x41;\"/>\r\n"
                           "  <parameter_data>\r\n    <PARAM id=\"MasterGain\" value=\"0.5\"/>\r\n  </parameter_data>\r\n</patch>\r\n", false },
        { "a plain document type, comments and CDATA", "<!DOCTYPE patch><!-- <a><a> --><patch><![CDATA[<a><a><a>]]><b c=\"&gt;\"/></patch>", false },
        { "nesting at the bound", nested (corvane::maxXmlDepth), false },
        { "one past the bound", nested (corvane::maxXmlDepth + 1), true },
        { "an unclosed pile of tags", juce::String::repeatedString ("<a>", 100), true },
        { "a processing instruction inside", "<patch><?x?>text</patch>", true },
        { "an internal subset", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", true },
        { "an external subset", "<!DOCTYPE a SYSTEM \"file.dtd\"><a/>", true },
        { "a public identifier", "<!DOCTYPE a PUBLIC \"-//x\" \"y.dtd\"><a/>", true },
        { "a '<' inside a tag", "<a b=\"<c>\"/>", true },
        // A character reference that runs on swallows the tag's end for the
        // parser, which would then nest where a naive count sees none.
        { "a reference that runs on", juce::String::repeatedString ("<a b=\"&#1\"/>xxxxxxxxx\">", 100), true },
        { "a named reference without its ';'", "<a b=\"&x\"/>", true },
        // The parser reads on as text after a quote where no value may be.
        { "a stray quote", "<patch><a \"" + nested (100) + "\"/></patch>", true },
        { "an unquoted value", "<a b=c/>", true },
        { "values without a space between", "<a b=\"1\"c='2'/>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A non-empty result from findXmlHazard means refusal, and that text is printed on
        // failure.
        EXPECT_EQ (corvane::findXmlHazard (c.text).isNotEmpty(), c.refused) << corvane::findXmlHazard (c.text);

        juce::String error;
        const auto xml = corvane::parseXmlText (c.text, error);
        // A refused document must never parse; an accepted one may still fail for other reasons.
        EXPECT_TRUE (xml == nullptr || ! c.refused);
        // The parser returns null exactly when it sets an error message, never one without the
        // other.
        EXPECT_EQ (xml == nullptr, error.isNotEmpty());
    }
}

// An attribute whose name starts with "base64:" is text like any other: JUCE's
// own reader would decode it as binary data under another name, and the copy
// written from that no longer read back the same.
TEST (SafeXml, EveryAttributeReadsAsTextAndWritesBackTheSame)
{
    struct Case { const char* name; const char* value; };
    const Case cases[] = {
        { "value", "0.5" },
        { "base64:value", "0.5" },     // a number JUCE decodes as an empty block
        { "base64:data", "3.QUJD" },   // JUCE's own encoding of three bytes
        { "base64:", "" },
        { "base64:bad", "not base64" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        // The PARAM element holds one child element and some text, to check how each of them
        // converts.
        const auto xml = corvane::parseXmlText (juce::String ("<PARAM id=\"MasterGain\" ") + c.name + "=\"" + c.value
                                                    + "\"><child a=\"1\"/>text</PARAM>", error);
        ASSERT_NE (xml, nullptr) << error;

        const auto tree = corvane::xmlToTree (*xml);
        // Exactly two properties, id and the attribute under test, so no attribute was renamed or
        // dropped.
        ASSERT_EQ (tree.getNumProperties(), 2);
        EXPECT_EQ (tree.getProperty (c.name), juce::var (c.value));
        // Must stay a string, including the empty value and the one that is not valid base64.
        EXPECT_TRUE (tree.getProperty (c.name).isString());
        ASSERT_EQ (tree.getNumChildren(), 1); // the text is no child
        EXPECT_EQ (tree.getChild (0)["a"], juce::var ("1"));

        // Written and read again: the same tree, and the same once more.
        const auto written = corvane::treeToXml (tree);
        // Written text is parsed again, so the round trip goes through the same reader as a file
        // would.
        const auto back = corvane::xmlToTree (*corvane::parseXmlText (written->toString(), error));
        EXPECT_TRUE (back.isEquivalentTo (tree)) << written->toString();
        // Writing the re-read tree gives the same text, so repeated saves do not drift.
        EXPECT_EQ (corvane::treeToXml (back)->toString(), written->toString());
    }
}

// The readers of patches and host state go the same way.
TEST_F (HostileXml, APatchOrStateWithABase64AttributeKeepsItAsText)
{
    const auto file = userFolder().getChildFile ("Base64.xml");
    ASSERT_TRUE (file.create());
    // MasterTune is the second PARAM, after the MasterGain that documentText always puts first.
    ASSERT_TRUE (file.replaceWithText (documentText ("patch", "", "Base64", "<PARAM id=\"MasterTune\" base64:value=\"0.5\"/>")));

    juce::String error;
    const auto patch = KvJuce_UniversalPatchManager::readPatchFile (file, error);
    ASSERT_TRUE (patch.isValid()) << error;
    // Child 1 is that MasterTune element; child 0 is MasterGain.
    const auto param = patch.getChildWithName ("parameter_data").getChild (1);
    EXPECT_EQ (param["base64:value"], juce::var ("0.5"));

    const auto copy = userFolder().getChildFile ("Base64 copy.xml");
    ASSERT_TRUE (KvJuce_UniversalPatchManager::writePatchFile (patch, copy));
    // A written and re-read patch must match the original, with the attribute still a string.
    EXPECT_TRUE (KvJuce_UniversalPatchManager::readPatchFile (copy, error).isEquivalentTo (patch));
    error.clear();

    // A host state: what it reports restores to the same state.
    const auto chunk = chunkOf (documentText ("STATE", "", "Base64", "")
                                    .replace ("</STATE>", "<PerInstanceSettings base64:EDIT_MODE=\"1.AQ==\"/></STATE>"));
    // A state carrying a per-instance settings attribute named "base64:EDIT_MODE".
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    juce::MemoryBlock reported;
    processor->getStateInformation (reported);
    // Restoring the reported state and reporting again must give identical bytes, so the attribute
    // survives as it was read.
    processor->setStateInformation (reported.getData(), (int) reported.getSize());
    juce::MemoryBlock again;
    processor->getStateInformation (again);
    EXPECT_EQ (reported, again);
    const auto xml = corvane::parseXmlChunk (reported.getData(), reported.getSize(), error);
    ASSERT_NE (xml, nullptr) << error;
    ASSERT_NE (xml->getChildByName ("PerInstanceSettings"), nullptr);
    // The attribute keeps its literal text "1.AQ==" and is not decoded to data.
    EXPECT_EQ (xml->getChildByName ("PerInstanceSettings")->getStringAttribute ("base64:EDIT_MODE"), "1.AQ==");
}
