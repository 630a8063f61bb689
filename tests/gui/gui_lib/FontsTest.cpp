#include "core/DataFolders.h"
#include "gui_lib/DialogLF.h"
#include "gui_lib/EmbeddedImages.h"
#include "gui_lib/Fonts.h"
#include "gui_lib/UPB_StyleSheet.h"
#include "tests/gui/support/GlyphDump.h"
#include "tests/support/WindowsBuild.h"

#include <gtest/gtest.h>

namespace
{
// What every look-and-feel of ours does.
struct FontsLookAndFeel : juce::LookAndFeel_V4
{
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override { return corvane::gui::Fonts::getTypefaceForFont (font); }
};

// Installs it as the default (JUCE asks the default for every typeface) with
// a fresh typeface cache, and takes it away again.
struct DefaultFontsLookAndFeel
{
    DefaultFontsLookAndFeel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }

    ~DefaultFontsLookAndFeel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    FontsLookAndFeel lookAndFeel;
};
} // namespace

TEST (Fonts, OswaldAndSintonyResolveToTheEmbeddedFacesAndOtherNamesToTheDefaultFace)
{
    DefaultFontsLookAndFeel installed;

    const struct
    {
        const char* name;
        int style;
        const char* file;
    } cases[] = {
        { "Oswald", juce::Font::plain, "Oswald_400Regular.ttf" },
        { "Oswald", juce::Font::bold, "Oswald_700Bold.ttf" },
        { "Oswald SemiBold", juce::Font::plain, "Oswald_600SemiBold.ttf" },
        { "Oswald", juce::Font::plain, "Oswald_400Regular.ttf" },
        { "Sintony", juce::Font::plain, "Sintony_400Regular.ttf" },
        { "Sintony", juce::Font::bold, "Sintony_700Bold.ttf" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.style == juce::Font::bold ? " bold" : ""));
        const juce::Font font (c.name, 29.0f, c.style);
        const auto face = font.getTypefacePtr();
        ASSERT_NE (face, nullptr);
        // The face from that file, by the name and style the system's font engine reads from it.
        const auto data = corvane::gui::EmbeddedImages::getData (c.file);
        const auto expected = corvane::gui::Fonts::load (data.data, (size_t) data.size);
        ASSERT_NE (expected, nullptr);
        EXPECT_EQ (face->getName(), expected->getName());
        EXPECT_EQ (face->getStyle(), expected->getStyle());
        EXPECT_EQ (face, corvane::gui::Fonts::find (font));
        EXPECT_GT (font.getStringWidthFloat ("Lyrn IV"), 0.0f);

        // A font made from the face resolves to it again.
        EXPECT_EQ (corvane::gui::Fonts::find (juce::Font (face).withHeight (12.0f)), face);
    }

    // JUCE alone would give an empty face for an unknown name: no text at all.
    const juce::Font unknown ("No Such Family", 29.0f, juce::Font::plain);
    const juce::Font fallback (juce::Font::getDefaultSansSerifFontName(), 29.0f, juce::Font::plain);
    EXPECT_EQ (corvane::gui::Fonts::find (unknown), nullptr);
    EXPECT_EQ (unknown.getTypefacePtr()->getName(), fallback.getTypefacePtr()->getName());

    if (fallback.getTypefacePtr()->getName().isEmpty())
        GTEST_SKIP() << "this system has no fonts of its own";

    EXPECT_GT (unknown.getStringWidthFloat ("Lyrn IV"), 0.0f);
    EXPECT_TRUE (corvane::gui::EmbeddedImages::getMissingNames().isEmpty());
}

TEST (Fonts, DataThatIsNoFontGivesNoFace)
{
    // Damaged or foreign data gives no face (JUCE handed it to the system and crashed there).
    const char notAFont[] = "not a font at all, just some text of sufficient length";
    EXPECT_EQ (corvane::gui::Fonts::load (notAFont, sizeof (notAFont)), nullptr);
    EXPECT_EQ (corvane::gui::Fonts::load (nullptr, 0), nullptr);

    const auto oswald = corvane::gui::EmbeddedImages::getData ("Oswald_400Regular.ttf");
    ASSERT_FALSE (oswald.isEmpty());
    EXPECT_EQ (corvane::gui::Fonts::load (oswald.data, 2048), nullptr);

    juce::MemoryBlock damaged (oswald.data, (size_t) oswald.size);
    damaged.fillWith (0xff);
    EXPECT_EQ (corvane::gui::Fonts::load (damaged.getData(), damaged.getSize()), nullptr);

    const auto face = corvane::gui::Fonts::load (oswald.data, (size_t) oswald.size);
    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "Oswald");
    EXPECT_EQ (face->getStyle(), "Regular");
}

// Our faces are not the system's: a name asked for under JUCE's own look
// gets a system face, and once a look of ours is the default the same name
// draws with ours.
TEST (Fonts, ANameAskedForOnceALookOfOursExistsDrawsWithOurFace)
{
    juce::Typeface::clearTypefaceCache();
    corvane::gui::DialogLF ours;
    ASSERT_NE (juce::Font ("Sintony", 20.0f, juce::Font::plain).getTypefacePtr(), nullptr); // JUCE's own look asks

    juce::LookAndFeel::setDefaultLookAndFeel (&ours);
    juce::Typeface::clearTypefaceCache();
    const auto face = juce::Font ("Sintony", 20.0f, juce::Font::plain).getTypefacePtr();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();

    EXPECT_EQ (face, corvane::gui::Fonts::find (juce::Font ("Sintony", 20.0f, juce::Font::plain)));
    // Sintony's ascent is 995 of its 1303 units (a system face has its own).
    EXPECT_NEAR (face->getAscent(), 995.0f / 1303.0f, 0.002f);
}

// A font of ours draws our face whichever look-and-feel is the default when it
// is first drawn. The list font drawn once under a host's look (which knows no
// "Sintony") filled JUCE's glyph cache with the system face's glyphs for that
// name and height, and every later list row drew them at Sintony's advances.
TEST (Fonts, OurFontsDrawOurFaceUnderAnyDefaultLook)
{
    auto draw = [] (const juce::Font& font)
    {
        juce::Image image (juce::Image::ARGB, 220, 50, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText ("Wide Worn", 4, 36);
        return image;
    };

    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    const UPB_StyleSheet sheet;
    const auto listFont = [&sheet] { return sheet.getDefaultFont(); };
    const auto sintony = corvane::gui::Fonts::find (juce::Font ("Sintony", 30.0f, juce::Font::plain));
    ASSERT_NE (sintony, nullptr);
    const auto expected = draw (juce::Font (sintony).withHeight (listFont().getHeight()));

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr); // JUCE's own, as in a host
    juce::Typeface::clearTypefaceCache();
    const auto underHostLook = draw (listFont());

    DefaultFontsLookAndFeel ours;
    const auto underOurLook = draw (listFont());

    EXPECT_TRUE (same (underHostLook, expected));
    EXPECT_TRUE (same (underOurLook, expected));
}

// The Windows editor draws every letter of every face as the Linux editor
// does: the same outline, advance and ascent. A "o" drawn as an "a", or a
// face sized by other metrics, fails here (the window comparison's tolerance
// lets a few letters through).
TEST (WindowsBuild, DrawsEveryLetterAsTheLinuxBuild)
{
    using lyrntest::WindowsBuild;

    if (WindowsBuild::folder() == juce::File())
        GTEST_SKIP() << "LYRN_WINDOWS_BUILD names no Windows build";

    const auto program = WindowsBuild::guiTests();
    ASSERT_TRUE (program.existsAsFile()) << program.getFullPathName();
    const auto dump = corvane::getDataRoot().getChildFile ("windows-glyphs.txt");
    ASSERT_TRUE (dump.getParentDirectory().createDirectory());

    juce::ChildProcess wine;
    auto command = WindowsBuild::wine();
    command.addArray ({ program.getFullPathName(), "--dump-glyphs", WindowsBuild::path (dump) });
    ASSERT_TRUE (wine.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = wine.readAllProcessOutput();
    ASSERT_TRUE (wine.waitForProcessToFinish (120000)) << output;
    ASSERT_EQ (wine.getExitCode(), 0u) << output;

    const auto linuxDump = lyrntest::GlyphDump::ofThisBuild();
    const auto windowsDump = lyrntest::GlyphDump::fromText (dump.loadFileAsString());
    const auto differences = lyrntest::GlyphDump::differences (linuxDump, windowsDump);
    ASSERT_EQ (windowsDump.size(), linuxDump.size()) << output;

    for (const auto& face : linuxDump)
        EXPECT_GT (face.glyphs.size(), 150u) << face.request;

    EXPECT_TRUE (differences.isEmpty()) << differences.size() << " differences:\n"
                                        << differences.joinIntoString ("\n", 0, 60);
}
