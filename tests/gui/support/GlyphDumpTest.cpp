/*
 * Checks GlyphDump's comparison against this build's own faces: a dump round-tripped through text
 * shows no differences, and each hand-made change to a copy must be reported with a first line
 * naming the changed face, letter and property. The two helpers look faces up by request and
 * glyphs by character, throwing rather than returning nothing, so a misspelt name fails the case
 * instead of silently changing nothing.
 */
#include "tests/gui/support/GlyphDump.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace
{
using lyrntest::GlyphDump;

GlyphDump::Face& face (std::vector<GlyphDump::Face>& faces, const char* request)
{
    for (auto& f : faces)
        if (f.request == request)
            return f;

    throw std::runtime_error ("no face " + std::string (request));
}

GlyphDump::Glyph& glyph (GlyphDump::Face& f, juce::juce_wchar c)
{
    for (auto& g : f.glyphs)
        if (g.character == c)
            return g;

    throw std::runtime_error ("no glyph");
}
} // namespace

// The comparison behind WindowsBuild.DrawsEveryLetterAsTheLinuxBuild: a dump
// read back from its text matches itself, and each way a letter can come out
// differently is reported, naming the letter.
TEST (GlyphDump, ReportsEachLetterThatDiffers)
{
    const auto here = GlyphDump::ofThisBuild();
    ASSERT_EQ (here.size(), 5u);
    // This is also the precondition for the cases below, which compare against round-tripped
    // copies.
    EXPECT_TRUE (GlyphDump::differences (here, GlyphDump::fromText (GlyphDump::toText (here))).isEmpty());

    const float unit = 1.0f / 1482.0f; // one font unit of Oswald
    const struct
    {
        const char* name;
        std::function<void (std::vector<GlyphDump::Face>&)> change;
        int differences; // 0: one for every glyph with an outline, and more
        const char* first;
    } cases[] = {
        { "an o drawn as an a",
          [] (auto& faces) { glyph (face (faces, "Sintony"), 'o').outline = glyph (face (faces, "Sintony"), 'a').outline; },
          1, "Sintony U+006F 'o': outline" },
        { "an advance one unit wider",
          [unit] (auto& faces) { glyph (face (faces, "Oswald bold"), 'W').advance += unit; },
          1, "Oswald bold U+0057 'W': advance" },
        { "a letter one unit to the right",
          [unit] (auto& faces) { glyph (face (faces, "Oswald"), 'e').outline.applyTransform (juce::AffineTransform::translation (unit, 0)); },
          1, "Oswald U+0065 'e': outline" },
        { "a face an eighth smaller",
          [] (auto& faces)
          {
              auto& oswald = face (faces, "Oswald SemiBold");
              // Scaling by 1482/1702, about 0.871, changes the ascent, every advance and every
              // outline, so there are differences for the face and for each glyph; the case
              // expects the ascent line first.
              oswald.ascent = 1325.0f / 1702.0f;
              for (auto& g : oswald.glyphs)
              {
                  g.advance *= 1482.0f / 1702.0f;
                  g.outline.applyTransform (juce::AffineTransform::scale (1482.0f / 1702.0f));
              }
          },
          0, "Oswald SemiBold: ascent" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh copy per case keeps the changes from piling up and leaves `here` as the
        // baseline.
        auto changed = GlyphDump::fromText (GlyphDump::toText (here));
        c.change (changed);
        const auto found = GlyphDump::differences (here, changed);
        ASSERT_FALSE (found.isEmpty());
        EXPECT_TRUE (found[0].startsWith (c.first)) << found[0];

        // With zero the exact count is not fixed, only that it exceeds the number of characters
        // compared.
        if (c.differences > 0)
            EXPECT_EQ (found.size(), c.differences) << found.joinIntoString ("\n");
        else
            EXPECT_GT (found.size(), (int) GlyphDump::characters().size()) << found.joinIntoString ("\n");
    }
}
