/*
 * Tests browser widgets by painting them into a recording context and reading back the text and
 * glyph positions drawn: the search TextBar's placeholder and clear button, and the list header's
 * title placement with and without its search bar. DisplayBrowserWidgets adds a real desktop
 * window for the cases that need native focus or a live popup menu, and skips them when DISPLAY is
 * unset. paintedText replaces both the image and the recorder on every call, so the context
 * pointer it hands out is only good until the next call.
 */
#include "browser/gui/BrowserPopupMenu.h"
#include "browser/gui/KvJuce_UPB_ListHeader.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "tests/gui/support/FontScaleFixture.h"
#include "tests/gui/support/OurFonts.h"
#include "tests/gui/support/RecordingContext.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

class BrowserWidgets : public lyrntest::FontScaleFixture
{
protected:
    /** Paints the component with the browser's look-and-feel, noting its text. */
    juce::String paintedText (juce::Component& c, lyrntest::RecordingContext*& context)
    {
        // The image is sized to the component and transparent, and the recorder is kept as a
        // member so its glyph list can still be read after this helper returns.
        image = juce::Image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
        recorder = std::make_unique<lyrntest::RecordingContext> (image);
        context = recorder.get();
        juce::Graphics g (*recorder);
        c.paintEntireComponent (g, false);
        return recorder->text();
    }

    KvJuce_UPB_LookAndFeel lf { std::make_unique<UPB_StyleSheet>() };
    juce::Image image;
    std::unique_ptr<lyrntest::RecordingContext> recorder;
};

TEST_F (BrowserWidgets, AnEmptiedTextBarShowsItsPlaceholderAgain)
{
    TextBar bar (true);
    bar.setLookAndFeel (&lf);
    bar.setSize (300, 40);
    bar.setPlaceholderText ("Search...");
    lyrntest::RecordingContext* painted = nullptr;

    EXPECT_TRUE (bar.isShowingPlaceholder());
    EXPECT_EQ (paintedText (bar, painted), "Search...");
    // The clear button's placement is checked while the placeholder shows, so the layout does not
    // depend on there being text.
    EXPECT_EQ (bar.getClearButton().getBounds(), juce::Rectangle<int> (255, 8, 30, 24));

    // Messages are pumped after each edit so the bar's asynchronous text-change handling has run
    // before the placeholder state is read.
    bar.insertTextAtCaret ("Pad");
    lyrntest::pumpMessages();
    EXPECT_FALSE (bar.isShowingPlaceholder());
    EXPECT_EQ (paintedText (bar, painted), "Pad");

    // Emptied by typing, then by the clear button.
    for (int i = 0; i < 3; ++i)
        bar.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    lyrntest::pumpMessages();
    EXPECT_TRUE (bar.isShowingPlaceholder());
    EXPECT_EQ (paintedText (bar, painted), "Search...");

    // Passing true makes setText send its change notification, the same path typing takes, before
    // the clear button empties it again.
    bar.setText ("Lush", true);
    lyrntest::pumpMessages();
    bar.getClearButton().triggerClick();
    lyrntest::pumpMessages();
    EXPECT_TRUE (bar.getText().isEmpty());
    EXPECT_TRUE (bar.isShowingPlaceholder());
    EXPECT_EQ (paintedText (bar, painted), "Search...");

    // Any other editor keeps JUCE's own background.
    juce::TextEditor plain;
    plain.setSize (300, 40);
    plain.setLookAndFeel (&lf);
    auto ours = juce::Image (juce::Image::ARGB, 300, 40, true, juce::SoftwareImageType());
    auto theirs = ours.createCopy();
    {
        juce::Graphics g (ours), h (theirs);
        lf.fillTextEditorBackground (g, 300, 40, plain);
        lf.LookAndFeel_V4::fillTextEditorBackground (h, 300, 40, plain);
    }
    EXPECT_EQ (ours.getPixelAt (150, 20), theirs.getPixelAt (150, 20));
    plain.setLookAndFeel (nullptr);
    bar.setLookAndFeel (nullptr);
}

TEST_F (BrowserWidgets, AHeaderCentresItsTitleUnlessItHasASearchBar)
{
    KvJuce_UPB_ListHeader header ("COLLECTION");
    header.setLookAndFeel (&lf);
    header.setBounds (0, 0, 400, 60);
    const auto oswald = KvJuce_UPB_LookAndFeel::getBrowserOswaldFont();
    const float titleWidth = oswald.getStringWidthFloat ("COLLECTION");
    lyrntest::RecordingContext* painted = nullptr;

    EXPECT_EQ (paintedText (header, painted), "COLLECTION");
    // With no search bar the first glyph starts at (400 - title width) / 2, within one pixel, i.e.
    // the title is centred across the 400-pixel header.
    EXPECT_NEAR (painted->glyphs.front().position.x, (400.0f - titleWidth) / 2.0f, 1.0f);
    EXPECT_EQ (lyrntest::familyOf (painted->glyphs.front().font), "Oswald");
    EXPECT_TRUE (header.searchBar.getBounds().isEmpty());

    // resized() is called directly because setting showSearch alone does not lay the header out
    // again.
    header.showSearch = true;
    header.resized();
    EXPECT_EQ (header.searchBar.getBounds(), juce::Rectangle<int> (100, 12, 200, 36));
    header.searchBar.setText ("x", false);
    const auto text = paintedText (header, painted);
    EXPECT_TRUE (text.startsWith ("COLLECTION")) << text;
    // With the search bar shown the title starts one three-space width in from the left edge
    // instead of being centred.
    EXPECT_NEAR (painted->glyphs.front().position.x, oswald.getStringWidthFloat ("   "), 1.0f);
    header.setLookAndFeel (nullptr);
}

// Display: real windows under the X server.
class DisplayBrowserWidgets : public BrowserWidgets
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body as well, so no window is created without a
        // display.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display";

        window.setLookAndFeel (&lf);
        window.setBounds (100, 100, 300, 200);
        // addToDesktop gives the window a native peer; the focus checks below read that peer's
        // isFocused.
        window.addToDesktop (0);
        window.setVisible (true);
    }

    void TearDown() override
    {
        // The bar is created with new and only added as a child, so deleteAllChildren is what
        // frees it.
        window.deleteAllChildren();
        window.setLookAndFeel (nullptr);
        BrowserWidgets::TearDown();
    }

    juce::Component window;
};

namespace
{
struct FocusWatchedBar : TextBar
{
    void focusLost (FocusChangeType cause) override
    {
        // The loss is counted before the base class runs, so a callback in the base class cannot
        // hide it.
        ++losses;
        TextBar::focusLost (cause);
    }

    int losses = 0;
};
} // namespace

// The loss is counted rather than the focus looked at afterwards: the window
// manager's focus events may hand the window's last focus back at any time.
TEST_F (DisplayBrowserWidgets, ReturnAndEscapeHandTheFocusBack)
{
    auto* bar = new FocusWatchedBar();
    window.addAndMakeVisible (bar);
    bar->setBounds (10, 10, 200, 40);
    // focused grabs the focus again if either the bar or the native window lost it, then reports
    // whether both now hold it, so pumpUntil can retry while the window manager settles.
    const auto focused = [&]
    {
        if (! (bar->hasKeyboardFocus (false) && window.getPeer()->isFocused()))
            bar->grabKeyboardFocus();

        return bar->hasKeyboardFocus (false) && window.getPeer()->isFocused();
    };

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        SCOPED_TRACE (key);
        ASSERT_TRUE (lyrntest::pumpUntil (focused));
        // A second pump and check confirm the focus held once settled, not only for a moment.
        lyrntest::pumpMessages();
        ASSERT_TRUE (focused());
        // Losses are reset after focus is confirmed so only a loss caused by this key press is
        // counted.
        bar->losses = 0;
        bar->keyPressed (juce::KeyPress (key));
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return bar->losses > 0; }));
    }
}

TEST_F (DisplayBrowserWidgets, PopupTicksOneItemAndCallsBackZeroWhenDismissed)
{
    BrowserPopupMenu menu;
    BrowserPopupMenu sub;
    sub.addItem (3, "Three", true, true);
    sub.addItem (4, "Four");
    menu.addItem (1, "One");
    menu.addItem (2, "Two", true, true);
    menu.addSubMenu ("More", sub);
    // Items 2 and 3 were added as ticked, but with tickedItemId set to 4 the iteration below
    // expects 4 alone to be ticked.
    menu.tickedItemId = 4;

    int chosen = -1;
    menu.show ([&chosen] (int id) { chosen = id; }, &window);

    juce::StringArray ticked;
    // Passing true makes the iterator walk into the "More" submenu, where item 4 lives.
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (items.getItem().isTicked)
            ticked.add (juce::String (items.getItem().itemID));
    EXPECT_EQ (ticked, juce::StringArray ("4"));

    // dismissAllActiveMenus returns true only if a menu was open; a dismissal hands the callback
    // 0, the id no item here uses.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE (lyrntest::pumpUntil ([&chosen] { return chosen >= 0; }));
    EXPECT_EQ (chosen, 0);
}
