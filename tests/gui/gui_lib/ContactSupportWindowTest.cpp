// The missing-resource panel: its geometry, its button and where the button leads.

#include "gui_lib/ContactSupportWindow.h"
#include "gui_lib/Fonts.h"
#include "gui_lib/WebAddresses.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/RecordingOpener.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

using corvane::gui::ContactSupportWindow;

TEST (ContactSupportWindow, LaysOutLogoTextAndButtonByTheirShares)
{
    ContactSupportWindow panel;
    // At 1000 by 1000 the expected boxes read as shares of the side: a 200-square logo centred at
    // x 400, an 800 by 300 text box from (100, 350), and a 300 by 100 button at (350, 550) that
    // sits in the text box's lower third.
    panel.setSize (1000, 1000);

    EXPECT_EQ (panel.getLogoBox(), juce::Rectangle<float> (400.0f, 150.0f, 200.0f, 200.0f));
    EXPECT_EQ (panel.getTextBox(), juce::Rectangle<int> (100, 350, 800, 300));
    EXPECT_FLOAT_EQ (panel.getTextHeight(), 82.5f);
    EXPECT_EQ (panel.getSupportButton().getBounds(), juce::Rectangle<int> (350, 550, 300, 100));
    // The button font is asked for at the button's 100-pixel height and must come back 40 high, in
    // the Oswald face that Fonts::find resolves.
    EXPECT_FLOAT_EQ (panel.getLookAndFeel().getTextButtonFont (panel.getSupportButton(), 100).getHeight(), 40.0f);
    EXPECT_EQ (panel.getLookAndFeel().getTextButtonFont (panel.getSupportButton(), 100).getTypefacePtr(),
               corvane::gui::Fonts::find (juce::Font ("Oswald", 40.0f, juce::Font::plain)));

    // A tiny panel never gives a negative size.
    panel.setSize (3, 1);
    // Only non-negative sizes are required at 3 by 1; no exact layout is checked there.
    EXPECT_GE (panel.getSupportButton().getHeight(), 0);
    EXPECT_GE (panel.getSupportButton().getWidth(), 0);
    lyrntest::expectNoMissingAssets();
}

TEST (ContactSupportWindow, HoverAndPressChangeOnlyTheButtonsFace)
{
    ContactSupportWindow panel;
    panel.setSize (1000, 1000);
    auto& button = panel.getSupportButton();
    auto& lf = panel.getLookAndFeel();

    auto draw = [&] (bool highlighted, bool down)
    {
        // The image is the button's 300 by 100, so (150, 50) is the centre of the face and (0, 50)
        // and (150, 0) lie on its left and top edges.
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        // Red is passed as the background, yet every expected face comes from base or a fixed
        // grey, so the face must not follow the colour given.
        lf.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        return image;
    };

    const juce::Colour base (ContactSupportWindow::base);

    struct Row { bool highlighted, down; juce::Colour face; };
    // When highlighted and down are both set, the face is the pressed one (brightness 0.1), not
    // the hover one.
    const Row rows[] = {
        { false, false, juce::Colour (0xff161616) },
        { true, false, base.withBrightness (0.2f) },
        { false, true, base.withBrightness (0.1f) },
        { true, true, base.withBrightness (0.1f) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String ((int) row.highlighted) + juce::String ((int) row.down));
        const auto image = draw (row.highlighted, row.down);
        EXPECT_EQ (image.getPixelAt (150, 50), row.face);
        // Both edges stay orange in every row, so hovering or pressing changes only the face.
        EXPECT_EQ (image.getPixelAt (0, 50), juce::Colour (ContactSupportWindow::orange));
        EXPECT_EQ (image.getPixelAt (150, 0), juce::Colour (ContactSupportWindow::orange));
    }
}

TEST (ContactSupportWindow, SupportOpensTheSupportPageOnce)
{
    lyrntest::RecordingOpener opener;
    ContactSupportWindow panel;
    panel.setSize (1000, 1000);

    panel.getSupportButton().triggerClick();
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return ! opener.urls.isEmpty(); }));
    // Draining the queue after the first URL arrives lets any second open show up, so the equality
    // below means exactly one open.
    lyrntest::pumpMessages();
    EXPECT_EQ (opener.urls, juce::StringArray (corvane::gui::WebAddresses::support));
}
