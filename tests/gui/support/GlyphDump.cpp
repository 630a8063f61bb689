/*
 * Records how this build's fonts outline a fixed character set for five font requests, and writes
 * that record as line-based text. It can also read that text back and list where two records
 * differ beyond a tolerance. ofThisBuild walks every request and every character. toText writes a
 * face line, an ascent line and one glyph line per character, made of element letters followed by
 * their coordinates. fromText rebuilds the paths from those letters. differences pairs faces and
 * glyphs by position, so both records must list the same requests and characters in the same
 * order.
 */
#include "tests/gui/support/GlyphDump.h"

#include "gui_lib/Fonts.h"

namespace lyrntest
{
namespace
{
// label names the face in the dump; name and style are what the font is asked for, so "Oswald
// bold" asks for the Oswald family with the bold style.
struct Request
{
    const char* label;
    const char* name;
    int style;
};

constexpr Request requests[] = {
    { "Oswald", "Oswald", juce::Font::plain },
    { "Oswald SemiBold", "Oswald SemiBold", juce::Font::plain },
    { "Oswald bold", "Oswald", juce::Font::bold },
    { "Sintony", "Sintony", juce::Font::plain },
    { "Sintony bold", "Sintony", juce::Font::bold },
};

// At least four upper-case hex digits: '!' (0x21) gives 0021 and 0xe9 gives 00E9.
juce::String hexOf (juce::juce_wchar c) { return juce::String::toHexString ((int) c).paddedLeft ('0', 4).toUpperCase(); }

// The path's elements as flat numbers, its element kinds as letters.
void flatten (const juce::Path& path, juce::String& kinds, juce::Array<float>& numbers)
{
    // Each element adds one letter and 0, 2, 4 or 6 numbers. fromText takes the same counts per
    // letter, so the two functions must stay in step.
    for (juce::Path::Iterator i (path); i.next();)
    {
        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: kinds << 'm'; numbers.addArray ({ i.x1, i.y1 }); break;
            case juce::Path::Iterator::lineTo: kinds << 'l'; numbers.addArray ({ i.x1, i.y1 }); break;
            case juce::Path::Iterator::quadraticTo: kinds << 'q'; numbers.addArray ({ i.x1, i.y1, i.x2, i.y2 }); break;
            case juce::Path::Iterator::cubicTo: kinds << 'c'; numbers.addArray ({ i.x1, i.y1, i.x2, i.y2, i.x3, i.y3 }); break;
            case juce::Path::Iterator::closePath: kinds << 'z'; break;
            default: break;
        }
    }
}
} // namespace

juce::Array<juce::juce_wchar> GlyphDump::characters()
{
    juce::Array<juce::juce_wchar> result;

    // Printable ASCII from '!' to '~', leaving out space and the control codes: 94 characters.
    for (juce::juce_wchar c = 0x21; c < 0x7f; ++c)
        result.add (c);

    // Latin-1 from 0xa1 to 0xff is 95 codes, less the soft hyphen leaves 94, so 188 characters in
    // all.
    for (juce::juce_wchar c = 0xa1; c <= 0xff; ++c)
        if (c != 0xad) // the soft hyphen draws nothing
            result.add (c);

    return result;
}

std::vector<GlyphDump::Face> GlyphDump::ofThisBuild()
{
    std::vector<Face> faces;

    for (const auto& r : requests)
    {
        Face face;
        face.request = r.label;
        const auto typeface = corvane::gui::Fonts::find (juce::Font (r.name, 12.0f, r.style));

        // A request the build cannot resolve still adds a face with no glyphs. The face count
        // therefore stays at five, and the missing font shows up as a glyph-count difference.
        if (typeface == nullptr)
        {
            faces.push_back (face);
            continue;
        }

        face.ascent = typeface->getAscent();

        for (const auto c : characters())
        {
            Glyph glyph;
            glyph.character = c;
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            typeface->getGlyphPositions (juce::String::charToString (c), numbers, offsets);

            // Only a character mapped to exactly one glyph gets an advance and an outline. Any
            // other still takes its place in the list, so positions line up between records.
            if (numbers.size() == 1 && offsets.size() == 2)
            {
                glyph.advance = offsets[1] - offsets[0];
                typeface->getOutlineForGlyph (numbers[0], glyph.outline);
            }

            face.glyphs.push_back (glyph);
        }

        faces.push_back (face);
    }

    return faces;
}

juce::String GlyphDump::toText (const std::vector<Face>& faces)
{
    juce::MemoryOutputStream text;

    for (const auto& face : faces)
    {
        // Values are written with six decimals, so fromText reads back numbers within about a
        // millionth of what was measured.
        text << "face " << face.request << "\n" << "ascent " << juce::String (face.ascent, 6) << "\n";

        for (const auto& g : face.glyphs)
        {
            juce::String kinds;
            juce::Array<float> numbers;
            flatten (g.outline, kinds, numbers);
            // A glyph with no outline writes '-' for its kinds, so every glyph line has the fourth
            // field that fromText expects.
            text << "glyph " << hexOf (g.character) << " " << juce::String (g.advance, 6) << " " << (kinds.isEmpty() ? "-" : kinds);

            for (const auto n : numbers)
                text << " " << juce::String (n, 6);

            text << "\n";
        }
    }

    return text.toString();
}

std::vector<GlyphDump::Face> GlyphDump::fromText (const juce::String& text)
{
    std::vector<Face> faces;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        // A face line opens a new face. Lines before the first face line are skipped.
        if (line.startsWith ("face "))
        {
            faces.push_back ({});
            faces.back().request = line.fromFirstOccurrenceOf ("face ", false, false);
        }
        else if (faces.empty())
        {
            continue;
        }
        else if (line.startsWith ("ascent "))
        {
            // Reads the text after the first space: "ascent 0.912000" gives 0.912.
            faces.back().ascent = line.fromFirstOccurrenceOf (" ", false, false).getFloatValue();
        }
        else if (line.startsWith ("glyph "))
        {
            // Field 1 is the hex code, 2 the advance and 3 the kinds; coordinates start at field
            // 4.
            auto fields = juce::StringArray::fromTokens (line, " ", {});
            Glyph g;
            g.character = (juce::juce_wchar) fields[1].getHexValue32();
            g.advance = fields[2].getFloatValue();
            const auto kinds = fields[3] == "-" ? juce::String() : fields[3];
            int n = 4;
            auto next = [&] { return fields[n++].getFloatValue(); };

            for (const auto kind : kinds)
            {
                // Each earlier coordinate is stored in a named local before the last one is read
                // in the call. The order in which a call's arguments are evaluated is unspecified,
                // so calling next() twice within one argument list could swap x and y.
                if (kind == 'm') { const auto x = next(); g.outline.startNewSubPath (x, next()); }
                else if (kind == 'l') { const auto x = next(); g.outline.lineTo (x, next()); }
                else if (kind == 'q') { const auto x1 = next(), y1 = next(), x2 = next(); g.outline.quadraticTo (x1, y1, x2, next()); }
                else if (kind == 'c') { const auto x1 = next(), y1 = next(), x2 = next(), y2 = next(), x3 = next(); g.outline.cubicTo (x1, y1, x2, y2, x3, next()); }
                else if (kind == 'z') g.outline.closeSubPath();
            }
            faces.back().glyphs.push_back (g);
        }
    }

    return faces;
}

// Returns one line per difference found; an empty array means the two records agree within the
// tolerance.
juce::StringArray GlyphDump::differences (const std::vector<Face>& expected, const std::vector<Face>& actual, float tolerance)
{
    juce::StringArray found;

    // A face-count mismatch is reported, and the faces both records have are still compared.
    if (expected.size() != actual.size())
        found.add ("faces: " + juce::String ((int) expected.size()) + " against " + juce::String ((int) actual.size()));

    for (size_t f = 0; f < juce::jmin (expected.size(), actual.size()); ++f)
    {
        const auto& e = expected[f];
        const auto& a = actual[f];

        // A face with a different label or glyph count is reported once and its glyphs are
        // skipped, since pairing them by position would compare different characters.
        if (e.request != a.request || e.glyphs.size() != a.glyphs.size())
        {
            found.add ("face " + e.request + ": " + juce::String ((int) e.glyphs.size()) + " glyphs against "
                       + a.request + " with " + juce::String ((int) a.glyphs.size()));
            continue;
        }

        if (std::abs (e.ascent - a.ascent) > tolerance)
            found.add (e.request + ": ascent " + juce::String (e.ascent, 4) + " against " + juce::String (a.ascent, 4));

        for (size_t i = 0; i < e.glyphs.size(); ++i)
        {
            const auto& eg = e.glyphs[i];
            const auto& ag = a.glyphs[i];
            const auto where = e.request + " U+" + hexOf (eg.character) + " '" + juce::String::charToString (eg.character) + "'";

            if (std::abs (eg.advance - ag.advance) > tolerance)
                found.add (where + ": advance " + juce::String (eg.advance, 4) + " against " + juce::String (ag.advance, 4));

            juce::String ek, ak;
            juce::Array<float> en, an;
            flatten (eg.outline, ek, en);
            flatten (ag.outline, ak, an);
            // Two outlines are the same only when their letters match and every coordinate lies
            // within the tolerance. The tolerance is absolute, as it is for ascent and advance.
            bool same = ek == ak && en.size() == an.size();

            for (int k = 0; same && k < en.size(); ++k)
                same = std::abs (en[k] - an[k]) <= tolerance;

            if (! same)
            {
                // The report gives element counts and bounds rather than each coordinate, which
                // shows whether the shape moved or changed.
                const auto eb = eg.outline.getBounds(), ab = ag.outline.getBounds();
                found.add (where + ": outline of " + juce::String (ek.length()) + " elements in "
                           + eb.toString() + " against " + juce::String (ak.length()) + " in " + ab.toString());
            }
        }
    }

    return found;
}
} // namespace lyrntest
