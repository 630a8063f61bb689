// The kept drawing of a scaled component: still frames equal the full drawing,
// a live resize on the screen stretches the last frame until the size settles.

#include "gui_lib/LiveResizeCache.h"
#include "gui_lib/ScreenGraphicsContext.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/gui/support/WindowPixels.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// Four solid quarters, an image drawn scaled and an edge off the pixel grid; counts its paints.
struct Pattern : juce::Component
{
    Pattern()
    {
        juce::Graphics g (art);
        g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0.0f, 0.0f, juce::Colours::navy.withAlpha (0.5f), 37.0f, 23.0f, false));
        g.fillAll();
        setBounds (100, 100, 260, 170);
    }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        const auto half = getLocalBounds().toFloat() / 2.0f;
        g.setColour (juce::Colours::darkgreen);
        g.fillRect (half);
        g.setColour (juce::Colours::crimson);
        g.fillRect (half.translated (half.getWidth(), 0.0f));
        g.setColour (juce::Colours::white);
        g.fillRect (half.translated (0.0f, half.getHeight()));
        g.setColour (quarter);
        g.fillRect (half.translated (half.getWidth(), half.getHeight()));
        g.drawImage (art, juce::Rectangle<float> (40.3f, 20.7f, 71.0f, 45.0f));
    }

    juce::Image art { juce::Image::ARGB, 37, 23, true };
    juce::Colour quarter = juce::Colours::teal;
    int paints = 0;
};

// What a parent's paint gives the component at this scale: through the cache, or drawn in full.
// A window repaints only its clip: the rest of its pixels stay as they were (clear here).
juce::Image draw (Pattern& owner, float scale, corvane::gui::LiveResizeCache* cache, bool forTheScreen, juce::Colour under,
                  juce::RectangleList<int> windowClip = juce::Rectangle<int> (0, 0, 10000, 10000))
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (260 * scale), juce::roundToInt (170 * scale), true,
                       juce::SoftwareImageType());
    std::unique_ptr<juce::LowLevelGraphicsContext> context;

    if (forTheScreen)
    {
        windowClip.clipTo (image.getBounds());
        context = std::make_unique<corvane::gui::ScreenGraphicsContext> (image, juce::Point<int>(), windowClip);
    }
    else
        context = std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (image);

    juce::Graphics g (*context);
    g.fillAll (under);
    g.addTransform (juce::AffineTransform::scale (scale));

    if (cache != nullptr)
        cache->paint (g);
    else
        owner.paintEntireComponent (g, true);

    return image;
}

// The share of pixels with a channel more than one step apart.
double differingShare (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto apart = [] (juce::uint8 u, juce::uint8 v) { return std::abs ((int) u - (int) v) > 1; };

            if (apart (p.getRed(), q.getRed()) || apart (p.getGreen(), q.getGreen()) || apart (p.getBlue(), q.getBlue())
                || apart (p.getAlpha(), q.getAlpha()))
                ++differing;
        }

    return differing / (double) (a.getWidth() * a.getHeight());
}
} // namespace

struct DisplayLiveResizeCache : ::testing::Test
{
    void SetUp() override
    {
        if (! lyrntest::DesktopInput::haveDisplay())
            GTEST_SKIP() << "no X display";
    }
};

TEST_F (DisplayLiveResizeCache, StillFramesAreTheFullDrawingAlsoAfterAPartRepaints)
{
    struct Row { float scale; juce::Colour background; };
    const Row rows[] = { { 0.4f, juce::Colours::transparentBlack }, { 0.6f, juce::Colours::black },
                         { 1.0f, juce::Colours::black },            { 0.73f, juce::Colours::transparentBlack } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.scale) + (row.background.isOpaque() ? " over black" : " with alpha"));
        Pattern owner;
        corvane::gui::LiveResizeCache cache (owner, row.background);
        const auto under = row.background.isOpaque() ? row.background : juce::Colours::transparentBlack;

        for (const bool forTheScreen : { false, true })
            EXPECT_EQ (differingShare (draw (owner, row.scale, &cache, forTheScreen, under), draw (owner, row.scale, nullptr, false, under)), 0.0);

        // A changed quarter repainted alone shows; the rest comes from the kept drawing.
        owner.quarter = juce::Colours::gold;
        cache.invalidate ({ 130, 85, 130, 85 });
        const auto paintsBefore = owner.paints;
        EXPECT_EQ (differingShare (draw (owner, row.scale, &cache, true, under), draw (owner, row.scale, nullptr, false, under)), 0.0);
        EXPECT_EQ (owner.paints, paintsBefore + 2);
    }
}

// A repaint of a part that a scaled image crosses draws that image's rows from
// where the part starts, a little off the full drawing (a level here and there,
// more along sharp edges). Once no part has been repainted for the settle time,
// those rows are drawn again whole and the screen's still frame is exactly the
// full drawing: it used to stay off, so a still frame depended on the repaints
// before it.
TEST_F (DisplayLiveResizeCache, AStillFrameIsExactlyTheFullDrawingOnceThePartRepaintsSettle)
{
    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        int differing = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return differing;
    };

    for (const float scale : { 0.4f, 0.73f })
    {
        SCOPED_TRACE (scale);
        Pattern owner;
        corvane::gui::LiveResizeCache cache (owner, juce::Colours::black);
        const auto full = draw (owner, scale, nullptr, false, juce::Colours::black);
        ASSERT_EQ (differingPixels (draw (owner, scale, &cache, true, juce::Colours::black), full), 0);

        // Inside the scaled image, off the pixel grid: the part's rows come out off.
        cache.invalidate ({ 61, 31, 23, 17 });
        EXPECT_GT (differingPixels (draw (owner, scale, &cache, true, juce::Colours::black), full), 0);

        const auto paints = owner.paints;
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return differingPixels (draw (owner, scale, &cache, true, juce::Colours::black), full) == 0; }));
        EXPECT_EQ (owner.paints, paints + 1); // the rows once more, then copies
    }
}

TEST_F (DisplayLiveResizeCache, ALiveResizeStretchesTheLastFrameOnTheScreenUntilTheSizeSettles)
{
    Pattern owner;
    corvane::gui::LiveResizeCache cache (owner, juce::Colours::black);

    // Not on the screen: nothing to carry, every size is drawn in full.
    draw (owner, 1.0f, &cache, true, juce::Colours::black);
    cache.sizeChanging();
    EXPECT_FALSE (cache.isStretching());

    owner.addToDesktop (0);
    owner.setVisible (true);
    draw (owner, 1.0f, &cache, true, juce::Colours::black);
    EXPECT_FALSE (lyrntest::WindowPixels::keepsContentsOnResize (owner));
    cache.sizeChanging();
    ASSERT_TRUE (cache.isStretching());

    // The server keeps the window's pixels through its resizes: a frame drawn at the new
    // size is not thrown away and exposed again.
    EXPECT_TRUE (lyrntest::WindowPixels::keepsContentsOnResize (owner));

    // The screen gets the last frame stretched, without a paint of the component.
    auto paints = owner.paints;
    const auto stretched = draw (owner, 0.5f, &cache, true, juce::Colours::black);
    EXPECT_EQ (owner.paints, paints);
    EXPECT_LT (differingShare (stretched, draw (owner, 0.5f, nullptr, false, juce::Colours::black)), 0.1);
    EXPECT_EQ (stretched.getPixelAt (10, 38), juce::Colours::darkgreen);
    EXPECT_EQ (stretched.getPixelAt (100, 60), juce::Colours::teal);

    // Only the parts of the window being repainted are written, not what lies between them.
    juce::RectangleList<int> corners (juce::Rectangle<int> (0, 30, 20, 20));
    corners.add ({ 90, 50, 20, 20 });
    const auto twoCorners = draw (owner, 0.5f, &cache, true, juce::Colours::black, corners);
    EXPECT_EQ (twoCorners.getPixelAt (10, 38), juce::Colours::darkgreen);
    EXPECT_EQ (twoCorners.getPixelAt (100, 60), juce::Colours::teal);
    EXPECT_EQ (twoCorners.getPixelAt (60, 45), juce::Colour());

    // A snapshot meanwhile is drawn in full.
    paints = owner.paints;
    EXPECT_EQ (differingShare (draw (owner, 0.5f, &cache, false, juce::Colours::black), draw (owner, 0.5f, nullptr, false, juce::Colours::black)), 0.0);
    EXPECT_EQ (owner.paints, paints + 2);

    // Held still: the screen's next frame at a new size is the full drawing.
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! cache.isStretching(); }));
    paints = owner.paints;
    EXPECT_EQ (differingShare (draw (owner, 0.8f, &cache, true, juce::Colours::black), draw (owner, 0.8f, nullptr, false, juce::Colours::black)), 0.0);
    EXPECT_EQ (owner.paints, paints + 2);

    owner.removeFromDesktop();
}
