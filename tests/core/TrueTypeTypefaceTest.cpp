#include "core/TrueTypeTypeface.h"
#include "support/TinyTrueTypeFont.h"
#include "tools/ArtPainter.h"

#include <gtest/gtest.h>

namespace
{
using Font = lyrntest::TinyTrueTypeFont;

juce::MemoryBlock packageFont (const char* path)
{
    juce::MemoryBlock data;
    content::ArtPainter::getFontPackageFolder().getChildFile (path).loadFileAsData (data);
    return data;
}

const char* const ourFaces[] = { "oswald/400Regular/Oswald_400Regular.ttf", "oswald/600SemiBold/Oswald_600SemiBold.ttf",
                                 "oswald/700Bold/Oswald_700Bold.ttf", "sintony/Sintony_400Regular.ttf",
                                 "sintony/Sintony_700Bold.ttf" };

// A square, and a contour that starts off the curve and has two off-curve points in a row.
Font::Glyph box()
{
    return { { { { 100, 0 }, { 500, 0 }, { 500, 700 }, { 100, 700 } } }, {}, 600 };
}

Font::Glyph curvy()
{
    return { { { { 300, 0, false }, { 600, 0 }, { 600, 300, false }, { 600, 600, false }, { 300, 600 }, { 0, 600, false }, { 0, 0, false } },
               { { 200, 200 }, { 250, 200 } } },
             {},
             640 };
}

// The font a case adds its glyph to: box ("a"), curvy ("b"), then the case's glyph ("c").
Font withGlyph (const Font::Glyph& glyph)
{
    Font font;
    font.glyphs = { box(), box(), curvy(), glyph };
    font.characters = { { 'a', 1 }, { 'b', 2 }, { 'c', 3 } };
    return font;
}

/** Each character's advance and outline of one face against another's, exactly. */
void expectSameGlyphs (juce::Typeface& expected, juce::Typeface& actual, const juce::Array<juce::juce_wchar>& characters)
{
    EXPECT_EQ (actual.getName(), expected.getName());
    EXPECT_EQ (actual.getStyle(), expected.getStyle());
    EXPECT_EQ (actual.getAscent(), expected.getAscent());

    for (const auto c : characters)
    {
        SCOPED_TRACE ("U+" + juce::String::toHexString ((int) c));
        juce::Array<int> expectedGlyphs, actualGlyphs;
        juce::Array<float> expectedOffsets, actualOffsets;
        expected.getGlyphPositions (juce::String::charToString (c), expectedGlyphs, expectedOffsets);
        actual.getGlyphPositions (juce::String::charToString (c), actualGlyphs, actualOffsets);
        ASSERT_EQ (actualGlyphs.size(), 1);
        EXPECT_EQ (actualOffsets, expectedOffsets);

        juce::Path expectedPath, actualPath;
        expected.getOutlineForGlyph (expectedGlyphs[0], expectedPath);
        EXPECT_TRUE (actual.getOutlineForGlyph (actualGlyphs[0], actualPath));
        EXPECT_TRUE (actualPath == expectedPath) << actualPath.toString() << "\nagainst\n" << expectedPath.toString();
    }
}
} // namespace

// FreeType is the reference reader: our faces draw exactly as they did
// through it (and so the Linux editor exactly as before).
TEST (TrueTypeTypeface, ReadsOurFacesAsFreeTypeDoes)
{
   #if ! JUCE_LINUX
    GTEST_SKIP() << "FreeType reads the faces on Linux only; WindowsBuild.DrawsEveryLetterAsTheLinuxBuild compares the builds";
   #endif

    for (const auto* path : ourFaces)
    {
        SCOPED_TRACE (path);
        const auto data = packageFont (path);
        ASSERT_FALSE (data.isEmpty());
        const auto ours = corvane::TrueTypeTypeface::create (data.getData(), data.getSize());
        const auto freeType = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (freeType, nullptr);

        const auto& characters = dynamic_cast<corvane::TrueTypeTypeface&> (*ours).getCharacters();
        EXPECT_GT (characters.size(), 200);
        expectSameGlyphs (*freeType, *ours, characters);
        EXPECT_EQ (ours->getStringWidth ("Welcome to Lyrn IV"), freeType->getStringWidth ("Welcome to Lyrn IV"));
    }
}

// Composite glyphs in every form the glyph table allows, against FreeType.
TEST (TrueTypeTypeface, ComposesGlyphsAsFreeTypeDoes)
{
   #if ! JUCE_LINUX
    GTEST_SKIP() << "FreeType reads fonts on Linux only";
   #endif

    const struct
    {
        const char* name;
        std::vector<Font::Component> components;
    } cases[] = {
        { "offsets", { { 1, Font::xyValues, 40, -30 }, { 2, Font::xyValues, 700, 0 } } },
        { "a scale", { { 2, Font::xyValues, 10, 20, { 0.33 } } } },
        { "x and y scales", { { 2, Font::xyValues, 0, 0, { 0.7, -1.25 } } } },
        { "a 2 x 2 matrix", { { 2, Font::xyValues, 5, 5, { 0.8, 0.3, -0.45, 0.9 } } } },
        { "a scaled offset", { { 2, Font::xyValues | Font::scaledOffset, 100, 50, { 0.5 } } } },
        { "the metrics of a component", { { 1, Font::xyValues, 0, 0 }, { 2, Font::xyValues | Font::useMyMetrics, 300, 0 } } },
        { "point matching", { { 1, Font::xyValues, 0, 0 }, { 2, 0, 2, 4 } } }, // curvy's point 4 onto box's point 2
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto font = withGlyph ({ {}, c.components, 900 });
        // a composite of that composite
        font.glyphs.push_back ({ {}, { { 3, Font::xyValues, -20, 15, { 1.5 } } }, 1000 });
        font.characters['d'] = 4;
        const auto data = font.build();

        const auto ours = corvane::TrueTypeTypeface::create (data.getData(), data.getSize());
        const auto freeType = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (freeType, nullptr);
        EXPECT_EQ (dynamic_cast<corvane::TrueTypeTypeface&> (*ours).getCharacters(), juce::Array<juce::juce_wchar> ({ 'a', 'b', 'c', 'd' }));
        expectSameGlyphs (*freeType, *ours, { 'a', 'b', 'c', 'd' });
    }
}

// Data that is no font we can read gives no face, whatever part of it is
// damaged; a damaged glyph leaves its character out and keeps the rest.
TEST (TrueTypeTypeface, DamagedDataGivesNoFaceOrLeavesOutTheDamagedGlyph)
{
    const auto good = withGlyph (box()).build();
    ASSERT_NE (corvane::TrueTypeTypeface::create (good.getData(), good.getSize()), nullptr);

    EXPECT_EQ (corvane::TrueTypeTypeface::create (nullptr, 0), nullptr);
    const char text[] = "not a font at all, just some text of sufficient length";
    EXPECT_EQ (corvane::TrueTypeTypeface::create (text, sizeof (text)), nullptr);

    // A cut anywhere cuts a table short.
    for (size_t length = 0; length < good.getSize(); ++length)
    {
        SCOPED_TRACE (length);
        ASSERT_EQ (corvane::TrueTypeTypeface::create (good.getData(), length), nullptr);
    }

    // PostScript outlines are not read.
    auto postScript = good;
    postScript.copyFrom ("OTTO", 0, 4);
    EXPECT_EQ (corvane::TrueTypeTypeface::create (postScript.getData(), postScript.getSize()), nullptr);

    const struct
    {
        const char* name;
        Font::Glyph glyph;
    } damagedGlyphs[] = {
        { "a component that is itself", { {}, { { 3 } }, 600 } },
        { "a component past the last glyph", { {}, { { 9 } }, 600 } },
        { "a matched point past the component's points", { {}, { { 1 }, { 2, 0, 0, 40 } }, 600 } },
        { "a matched point of a later component", { {}, { { 1 }, { 2, 0, 9, 0 } }, 600 } },
    };

    for (const auto& d : damagedGlyphs)
    {
        SCOPED_TRACE (d.name);
        const auto data = withGlyph (d.glyph).build();
        const auto face = corvane::TrueTypeTypeface::create (data.getData(), data.getSize());
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (dynamic_cast<corvane::TrueTypeTypeface&> (*face).getCharacters(), juce::Array<juce::juce_wchar> ({ 'a', 'b' }));
    }

    // Composites nested deeper than any font needs are left out, not followed for ever.
    auto deep = withGlyph (box());
    for (int i = 0; i < 12; ++i)
        deep.glyphs.push_back ({ {}, { { (int) deep.glyphs.size() - 1 } }, 600 });
    deep.characters['z'] = (int) deep.glyphs.size() - 1;
    deep.characters['y'] = 5;
    const auto deepData = deep.build();
    const auto deepFace = corvane::TrueTypeTypeface::create (deepData.getData(), deepData.getSize());
    ASSERT_NE (deepFace, nullptr);
    EXPECT_EQ (dynamic_cast<corvane::TrueTypeTypeface&> (*deepFace).getCharacters(), juce::Array<juce::juce_wchar> ({ 'a', 'b', 'c', 'y' }));

    // Bytes of a real face changed at random: a face or none, never a read outside the data.
    auto sintony = packageFont ("sintony/Sintony_400Regular.ttf");
    ASSERT_FALSE (sintony.isEmpty());
    juce::Random random (44);
    for (int i = 0; i < 200; ++i)
    {
        auto mutated = sintony;
        for (int k = 0; k < 8; ++k)
            mutated[random.nextInt ((int) mutated.getSize())] = (char) random.nextInt (256);
        corvane::TrueTypeTypeface::create (mutated.getData(), mutated.getSize());
    }
}
