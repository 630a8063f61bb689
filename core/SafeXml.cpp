/*
 * Screens XML text before JUCE's parser may see it, then parses, unframes and converts documents
 * and value trees. findXmlHazard runs one XmlHazardScan over the text's UTF-8 bytes. The scan
 * tracks element depth and whether any markup has been met, and returns the first reason for
 * refusal or an empty string. parseXmlText builds a juce::XmlDocument only after that scan returns
 * empty. parseXmlFile and parseXmlChunk first turn bytes into text and then go through
 * parseXmlText. treeToXml and xmlToTree recurse once per level of a tree or element.
 */
#include "core/SafeXml.h"

#include "core/NumberText.h"
#include "core/RegularFile.h"
#include "core/TextFromBytes.h"

#include <algorithm>
#include <cstring>

namespace corvane
{
namespace
{
/** Walks a document the way JUCE's parser will, counting nesting. Where the
    two could read the text differently (a '<' inside a tag, a malformed
    entity reference, markup the parser refuses anyway) the text is refused,
    so the count is never below the parser's. */
class XmlHazardScan
{
public:
    // begin and end point into the string's own UTF-8 buffer, so the string must stay alive and
    // unchanged while the scan runs; findXmlHazard's argument does.
    explicit XmlHazardScan (const juce::String& text)
        : begin (text.toRawUTF8()), end (begin + text.getNumBytesAsUTF8()) {}

    // An unterminated comment, CDATA section, processing instruction or end tag ends the scan with
    // an empty string, so the text goes on to the parser.
    juce::String run()
    {
        for (auto* p = begin; p != end;)
        {
            if (*p == '&')
            {
                // On success isEntityReference has moved p past the reference, which the continue
                // relies on; only the refusing path leaves p where it was.
                if (! isEntityReference (p))
                    return "it holds a malformed entity reference (\"&\")";

                continue;
            }

            if (*p != '<')
            {
                ++p;
                continue;
            }

            // Any '<' counts as markup, so a processing instruction after a comment, a tag or
            // another instruction is refused.
            const auto first = ! seenMarkup;
            seenMarkup = true;

            if (startsWith (p, "<?"))
            {
                if (! first || ! std::all_of (begin, p, isLeadingSpace))
                    return "it holds a processing instruction (\"<?\") after its declaration";

                if (! skipPast (p, 2, "?>"))
                    return {};
            }
            else if (startsWith (p, "<!--"))
            {
                if (! skipPast (p, 4, "-->"))
                    return {};
            }
            else if (startsWith (p, "<![CDATA["))
            {
                if (! skipPast (p, 9, "]]>"))
                    return {};
            }
            else if (startsWith (p, "<!"))
            {
                // Reached only for "<!" that is neither a comment nor CDATA, because those tests
                // come first; any other such markup fails here and gets the document-type reason.
                if (! isPlainDocumentType (p))
                    return "it declares a document type with a subset or an external file (\"<!DOCTYPE\")";
            }
            else if (startsWith (p, "</"))
            {
                // Clamped at zero, so stray end tags cannot bank depth for later start tags:
                // "</a></a><b>" leaves depth 1, not -1.
                depth = juce::jmax (0, depth - 1);

                if (! skipPast (p, 2, ">"))
                    return {};
            }
            else
            {
                const auto reason = readStartTag (p);

                if (reason.isNotEmpty())
                    return reason;

                // Checked after each counted start tag: with maxXmlDepth 32, the 33rd element
                // opened inside the others is refused. Self-closing tags add nothing, so
                // "<a><b/></a>" reaches only depth 1.
                if (depth > maxXmlDepth)
                    return "its elements are nested more than " + juce::String (maxXmlDepth) + " levels deep";
            }
        }

        return {};
    }

private:
    static bool isLeadingSpace (char c)
    {
        const auto b = (unsigned char) c;
        return b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == 0xef || b == 0xbb || b == 0xbf;
    }

    static bool isNameChar (char c)
    {
        // Each byte goes through unsigned char first, so bytes above 0x7f reach the test as 128 to
        // 255 rather than as negative values.
        return juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) (unsigned char) c)
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith (const char* p, const char* s) const
    {
        const auto n = std::strlen (s);
        // The remaining length is checked first, so memcmp never reads past end.
        return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
    }

    /** Moves p past the next occurrence of s after an opener of that length
        (where the parser starts looking); false (p at the end) when there is none. */
    bool skipPast (const char*& p, size_t openerLength, const char* s) const
    {
        // Searching from after the opener keeps it from closing itself: in "<?>" the "?>" would
        // start inside the opener, so nothing is found and p goes to end.
        const auto* found = std::search (p + openerLength, end, s, s + std::strlen (s));

        if (found == end)
        {
            p = end;
            return false;
        }

        p = found + std::strlen (s);
        return true;
    }

    /** "&name;", "&#digits;" or "&#xhex;", as the parser takes it; p moves past it. */
    bool isEntityReference (const char*& p) const
    {
        // Example: in "&#x1F;" the '#' and 'x' are skipped, two hex digits are counted, the ';' is
        // checked, and p ends just after it. "&amp;" takes the name branch with length 3.
        auto* q = p + 1;
        int length = 0;

        if (q != end && *q == '#')
        {
            ++q;
            const bool hex = q != end && (*q == 'x' || *q == 'X');
            q += hex ? 1 : 0;

            for (; q != end && (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *q) >= 0
                                    : (*q >= '0' && *q <= '9')); ++q)
                ++length;

            // A reference with no digits, or with more than eight hex or twelve decimal digits, is
            // refused. Leading zeros count, so thirteen decimal digits fail even when most are
            // zeros.
            if (length == 0 || length > (hex ? 8 : 12))
                return false;
        }
        else
        {
            for (; q != end && isNameChar (*q); ++q)
                ++length;

            if (length == 0)
                return false;
        }

        // The ';' must follow the name or digits at once: "&amp " fails, and so does "&amp" at the
        // end of the text.
        if (q == end || *q != ';')
            return false;

        p = q + 1;
        return true;
    }

    /** "<!DOCTYPE name>" and nothing more: no subset, no external identifier.
        Other "<!" markup the parser refuses, and is refused here. */
    bool isPlainDocumentType (const char*& p) const
    {
        constexpr const char* keyword = "<!DOCTYPE";
        const auto n = std::strlen (keyword);

        // Each text letter may be the keyword's own letter or its lower-case form, so "<!doctype"
        // and "<!DocType" pass, while '<' and '!' must match exactly.
        if ((size_t) (end - p) < n || ! std::equal (keyword, keyword + n, p, [] (char k, char c)
                                                    {
                                                        return k == c || (c >= 'a' && c <= 'z' && k == c - 'a' + 'A');
                                                    }))
            return false;

        auto* q = p + n;

        while (q != end && isLeadingSpace (*q))
            ++q;

        const auto* name = q;

        while (q != end && isNameChar (*q))
            ++q;

        const auto named = q != name;

        while (q != end && isLeadingSpace (*q))
            ++q;

        // Only a name and optional gaps may come before the '>'. "<!DOCTYPE patch>" passes, while
        // "<!DOCTYPE patch [" fails at the '[' and "<!DOCTYPE patch SYSTEM" fails at the 'S'.
        if (! named || q == end || *q != '>')
            return false;

        p = q + 1;
        return true;
    }

    // Takes only the four ASCII whitespace bytes, unlike isLeadingSpace; it is used inside start
    // tags.
    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    /** From a start tag's '<' past its '>'; counts it unless it closes itself.
        Only the plain form passes (a name, then name="value" pairs): where the
        parser meets anything else it reads on as text from there, past what a
        lenient scan would take for a quoted value. */
    juce::String readStartTag (const char*& p)
    {
        const juce::String malformed ("it holds a malformed tag");
        auto* q = p + 1;

        const auto skipSpace = [&] { while (q != end && isSpace (*q)) ++q; };
        const auto readName = [&]
        {
            const auto* start = q;

            while (q != end && isNameChar (*q))
                ++q;

            return q != start;
        };

        skipSpace(); // the parser allows a gap after the '<'

        if (! readName())
            return malformed;

        // Each pass reads either one name="value" pair or the tag's end. q only moves forward, and
        // every exit either returns a reason or sets p past the tag.
        for (;;)
        {
            skipSpace();

            if (q == end)
                return malformed;

            // "/>" closes the element at once, so "<a/>" leaves depth as it was.
            if (*q == '/' && q + 1 != end && q[1] == '>')
            {
                p = q + 2;
                return {};
            }

            if (*q == '>')
            {
                ++depth;
                p = q + 1;
                return {};
            }

            if (! readName())
                return malformed;

            skipSpace();

            if (q == end || *q != '=')
                return malformed;

            ++q;
            skipSpace();

            // Either quote may open a value, and only the same quote ends it, so 'a"b' is one
            // value.
            if (q == end || (*q != '"' && *q != '\''))
                return malformed;

            const auto quote = *q++;

            while (q != end && *q != quote)
            {
                // A '<' anywhere in a value is refused outright instead of being read as text.
                if (*q == '<')
                    return "it holds a '<' inside a tag";

                if (*q == '&')
                {
                    // Entity references in values pass the same test as in text, and that test
                    // moves q past them.
                    if (! isEntityReference (q))
                        return "it holds a malformed entity reference (\"&\")";

                    continue;
                }

                ++q;
            }

            // Text that ends inside a value is reported as malformed here rather than passed on to
            // the parser.
            if (q == end)
                return malformed;

            ++q;
        }
    }

    const char* begin;
    const char* end;
    // Start tags opened minus end tags seen, never below zero.
    int depth = 0;
    bool seenMarkup = false;
};
} // namespace

juce::String findXmlHazard (const juce::String& text)
{
    // Each call gets a fresh scan, so depth and seenMarkup never carry over from one text to the
    // next.
    return XmlHazardScan (text).run();
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text, juce::String& error)
{
    // On refusal error holds the scan's reason and the parser never runs; on success error is left
    // as it was.
    if (const auto hazard = findXmlHazard (text); hazard.isNotEmpty())
    {
        error = hazard;
        return {};
    }

    // From memory: the parser then has no file to resolve an entity against.
    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();

    if (xml == nullptr)
    {
        const auto reason = document.getLastParseError();
        // When the parser reports no reason, a fixed one is used, so a null result from this
        // function always comes with a non-empty error.
        error = reason.isNotEmpty() ? reason : juce::String ("it is not an XML document");
    }

    return xml;
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, juce::String& error)
{
    juce::MemoryBlock raw;

    // A refused file returns null with readRegularFile's error and never reaches the parser.
    if (! readRegularFile (file, maxXmlFileBytes, raw, error))
        return {};

    return parseXmlText (textFromBytes (raw.getData(), raw.getSize()), error);
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    juce::String ignored;
    // The reason is dropped; only null versus an element tells the caller how it went.
    return parseXmlFile (file, ignored);
}

std::unique_ptr<juce::XmlElement> parseXmlChunk (const void* data, size_t size, juce::String& error)
{
    // "VC2!", the text's length, the text (and a terminating 0).
    constexpr juce::uint32 magic = 0x21324356;

    // Nine bytes are the least that can hold the magic, the length and any text. The cleared error
    // marks bytes that are no such chunk, as against a framed chunk that cannot be used.
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
    {
        error.clear();
        return {};
    }

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // A stated length beyond the bytes present is cut to what is there: a 20-byte chunk claiming
    // 100 bytes of text yields 12.
    const auto available = juce::jmin (size - 8, length);

    // The size limit applies to the bytes actually taken, not to the stated length.
    if (length == 0 || (juce::int64) available > maxXmlFileBytes)
    {
        error = length == 0 ? "it holds no text" : "it is too large";
        return {};
    }

    // Text that is no UTF-8 is read as JUCE reads files of unknown encoding.
    return parseXmlText (textFromBytes (static_cast<const char*> (data) + 8, available), error);
}

std::unique_ptr<juce::XmlElement> treeToXml (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return {};

    auto xml = std::make_unique<juce::XmlElement> (tree.getType().toString());

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree[name];

        // Binary data is checked first, then doubles; every other var, ints and booleans included,
        // is written through toString.
        if (const auto* binary = value.getBinaryData())
            xml->setAttribute (name, "base64:" + binary->toBase64Encoding());
        else if (value.isDouble())
            xml->setAttribute (name, formatNumber ((double) value));
        else
            xml->setAttribute (name, value.toString());
    }

    for (const auto& child : tree)
        xml->addChildElement (treeToXml (child).release());

    return xml;
}

juce::ValueTree xmlToTree (const juce::XmlElement& xml)
{
    // Children that are text elements are skipped below before any recursion, so this branch
    // matters only for a text element passed in directly.
    if (xml.isTextElement())
        return {};

    juce::ValueTree tree (xml.getTagName());

    for (int i = 0; i < xml.getNumAttributes(); ++i)
        tree.setProperty (xml.getAttributeName (i), xml.getAttributeValue (i), nullptr);

    for (const auto* child : xml.getChildIterator())
        if (! child->isTextElement())
            tree.appendChild (xmlToTree (*child), nullptr);

    return tree;
}
} // namespace corvane
