/*
 * Checks each header and footer icon embedded in the build. For each one, its SVG text must parse,
 * and its width, height and viewBox must match the table. Drawn at four times scale, it must paint
 * only black pixels and cover more than a twentieth of its box. After black is replaced with
 * white, every fully opaque pixel at natural size must be white. SCOPED_TRACE names the icon in
 * any failure, and each ASSERT ends the whole test at the first icon that cannot be read, parsed
 * or built.
 */
#include "gui_lib/EmbeddedImages.h"

#include <gtest/gtest.h>

// The header's and footer's icons: hand-written SVG in pure black, which the
// buttons recolour, each at the size its button is drawn from.
TEST (SvgIcons, EachParsesAtItsSizeAndFillsInBlackOnly)
{
    // Width and height are compared as integers read from the root element's attributes; the
    // viewBox is compared as exact text.
    const struct
    {
        const char* name;
        int width, height;
        const char* viewBox;
    } icons[] = {
        { "gear.svg", 48, 50, "0 0 48 50" },
        { "browse.svg", 33, 50, "0 0 33 50" },
        { "save.svg", 50, 43, "0 0 50 43" },
        { "heart.svg", 50, 45, "0 0 50 45" },
        { "heart-outline.svg", 50, 44, "0 0 50 44" },
        { "triangle-up.svg", 50, 28, "0 0 50 28" },
        { "triangle-down.svg", 50, 28, "0 0 50 28" },
        { "tuning-fork-off.svg", 48, 50, "0 0 14 50" },
        { "tuning-fork-on.svg", 48, 50, "0 0 48 50" },
        { "undo.svg", 37, 38, "0 0 37 38" },
        { "redo.svg", 37, 38, "0 0 37 38" },
        { "metronome.svg", 35, 50, "0 0 35 50" },
    };

    for (auto& icon : icons)
    {
        SCOPED_TRACE (icon.name);
        const auto data = corvane::gui::EmbeddedImages::getData (icon.name);
        ASSERT_FALSE (data.isEmpty());

        // The size is passed so the parser reads exactly the embedded bytes, whether or not a
        // terminator follows them.
        const auto svg = juce::parseXML (juce::String::fromUTF8 (data.data, data.size));
        ASSERT_NE (svg, nullptr);
        EXPECT_EQ (svg->getIntAttribute ("width"), icon.width);
        EXPECT_EQ (svg->getIntAttribute ("height"), icon.height);
        EXPECT_EQ (svg->getStringAttribute ("viewBox"), icon.viewBox);

        const auto drawable = juce::Drawable::createFromSVG (*svg);
        ASSERT_NE (drawable, nullptr);

        // Drawn four times over on transparent: every pixel it touches is black,
        // and it touches a fair part of its box.
        juce::Image image (juce::Image::ARGB, icon.width * 4, icon.height * 4, true);
        {
            juce::Graphics g (image);
            // With the scale, a 48 by 50 icon fills a 192 by 200 image of 38400 pixels, so the
            // coverage check below wants more than 1920 of them painted.
            g.addTransform (juce::AffineTransform::scale (4.0f));
            drawable->draw (g, 1.0f);
        }

        int painted = 0, coloured = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                painted += p.getAlpha() > 0 ? 1 : 0;
                // A pixel is coloured when it has any alpha and any non-zero channel. Black keeps
                // all three channels at zero at every alpha, so only a non-black fill is counted
                // here.
                coloured += p.getAlpha() > 0 && (p.getRed() | p.getGreen() | p.getBlue()) != 0 ? 1 : 0;
            }
        }

        EXPECT_EQ (coloured, 0);
        EXPECT_GT (painted, image.getWidth() * image.getHeight() / 20);

        // The buttons' recolouring reaches every filled part.
        drawable->replaceColour (juce::Colours::black, juce::Colours::white);
        // Drawn at natural size with no transform. Only fully opaque pixels are checked, because
        // antialiased edges blend with the transparent background.
        juce::Image recoloured (juce::Image::ARGB, icon.width, icon.height, true);
        {
            juce::Graphics g (recoloured);
            drawable->draw (g, 1.0f);
        }

        for (int y = 0; y < recoloured.getHeight(); ++y)
        {
            for (int x = 0; x < recoloured.getWidth(); ++x)
            {
                if (recoloured.getPixelAt (x, y).getAlpha() == 255)
                {
                    // ASSERT ends the test at the first wrong pixel, so one icon cannot flood the
                    // output with a line per pixel.
                    ASSERT_EQ (recoloured.getPixelAt (x, y), juce::Colours::white) << x << ", " << y;
                }
            }
        }
    }
}
