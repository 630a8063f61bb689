// The bank edit panel inside the instrument GUI: the edit and solo buttons (one undo step a click), the bank selectors
// (opening the bank browser, stepping banks, showing the names) and their
// outlines, and the sound following a solo click.

#include "editor/GuiColourConstants.h"
#include "tests/gui/support/MainSectionFixture.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/gui/support/PhraseRender.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/support/GeneratedBanks.h"

#include <gtest/gtest.h>

/** Installs the banks before the fixture's processor scans for them. */
struct BankEditBanksFirst
{
    BankEditBanksFirst() { lyrntest::GeneratedBanks::install(); }
};

class BankEditPanel : private BankEditBanksFirst, public lyrntest::MainSectionFixture
{
protected:
    Lyrn2_Bank_Edit_Panel& panel = main.bankEditPanel;

    int property (const char* name) { return (int) settings()[name]; }

    /** A press at `down` released at `up`, in the component's coordinates;
        then the messages it posted. */
    static void pressAndRelease (juce::Component& c, juce::Point<float> down, juce::Point<float> up)
    {
        c.mouseDown (lyrntest::mouseEvent (c, down));
        c.mouseUp (lyrntest::mouseEvent (c, up, juce::ModifierKeys::leftButtonModifier, down));
        lyrntest::pumpMessages();
    }

    static void clickCentre (juce::Component& c)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        pressAndRelease (c, centre, centre);
    }

    juce::String selectedName (int layer)
    {
        return processor->getBankManager().getSelectedBank (layer)["display-name"].toString();
    }
};

// Where the panel's controls sit: MainSectionLayoutTest. Here the inside of
// the selectors.
TEST_F (BankEditPanel, TheSelectorsHoldTheirArrowsAtTheOuterEndAndTheNameBesideThem)
{
    auto& p = panel;

    // Inside a 914 x 101 selector: the arrows at the outer end, the name beside them.
    struct Inner
    {
        int layer;
        juce::Rectangle<int> up, down, label;
    };

    const Inner inner[] = {
        { 0, { 838, 29, 61, 17 }, { 838, 54, 61, 18 }, { 174, 0, 649, 101 } },
        { 1, { 15, 29, 61, 17 }, { 15, 54, 61, 18 }, { 91, 0, 649, 101 } },
    };

    for (const auto& row : inner)
    {
        SCOPED_TRACE (row.layer);
        auto& s = p.getSelector (row.layer);
        EXPECT_EQ (s.upArrow.getBounds(), row.up);
        EXPECT_EQ (s.downArrow.getBounds(), row.down);
        EXPECT_EQ (s.label.getBounds(), row.label);
        EXPECT_EQ (s.toggle.getParentComponent(), nullptr) << "the open state is never seen";
        EXPECT_TRUE (s.downArrow.pointingDown);
    }
}

TEST_F (BankEditPanel, EditAndSoloButtonsWriteTheModesOneUndoStepAClick)
{
    struct Case
    {
        const char* what;
        juce::Button* button;
        int solo, edit;
    };

    ASSERT_EQ (property ("SOLO_MODE"), -1);
    auto& p = panel;

    // In order, each row from where the one before left the modes.
    const Case cases[] = {
        { "edit B", &p.getEditButton (1), -1, 1 },
        { "link", &p.getEditButton (2), -1, 2 },
        { "solo B: B soloed and edited", &p.getSoloButton (1), 1, 1 },
        { "solo B again: the solo ends, B stays edited", &p.getSoloButton (1), -1, 1 },
        { "solo B", &p.getSoloButton (1), 1, 1 },
        { "solo A: A soloed instead", &p.getSoloButton (0), 0, 0 },
        { "edit A, already edited: no undo step", &p.getEditButton (0), 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        click (*c.button);
        EXPECT_EQ (property ("SOLO_MODE"), c.solo);
        EXPECT_EQ (property ("EDIT_MODE"), c.edit);

        for (int m = 0; m < 3; ++m)
            EXPECT_EQ (p.getEditButton (m).getToggleState(), m == c.edit) << "edit button " << m;
        for (int l = 0; l < 2; ++l)
            EXPECT_EQ (p.getSoloButton (l).getToggleState(), l == c.solo) << "solo button " << l;
    }

    // Undo walks back one click at a time, both modes of a solo click together.
    const std::pair<int, int> undone[] = { { 1, 1 }, { -1, 1 }, { 1, 1 }, { -1, 2 }, { -1, 1 } };

    for (const auto& [solo, edit] : undone)
    {
        SCOPED_TRACE (juce::String (solo) + " " + juce::String (edit));
        ASSERT_TRUE (undo().undo());
        EXPECT_EQ (property ("SOLO_MODE"), solo);
        EXPECT_EQ (property ("EDIT_MODE"), edit);
    }

    // The offset mode has no button: none shows.
    settings().setProperty ("EDIT_MODE", 3, nullptr);
    for (int m = 0; m < 3; ++m)
        EXPECT_FALSE (p.getEditButton (m).getToggleState());
}

TEST_F (BankEditPanel, ASelectorClickOpensTheBankBrowserForItsLayerAndOnlyAWholeClickCounts)
{
    auto& a = panel.getSelector (0);
    auto& b = panel.getSelector (1);
    auto& browser = gui.getBankBrowser();
    ASSERT_EQ (property ("BankBrowserVisible"), 0);
    EXPECT_TRUE (a.bankBrowserClosed);

    struct Case
    {
        const char* what;
        juce::Component* selector;
        bool releasedInside;
        int visible;
    };

    const Case cases[] = {
        { "A", &a, true, 1 },
        { "then B: B's layer, A's toggle off", &b, true, 2 },
        { "B again closes it", &b, true, 0 },
        { "pressed in A, released outside", &a, false, 0 },
        { "A", &a, true, 1 },
        { "pressed in B, released outside", &b, false, 1 },
        { "A again closes it", &a, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto centre = c.selector->getLocalBounds().getCentre().toFloat();
        pressAndRelease (*c.selector, centre, c.releasedInside ? centre : centre.withY (-20.0f));
        EXPECT_EQ (property ("BankBrowserVisible"), c.visible);
        EXPECT_EQ (a.toggle.getToggleState(), c.visible == 1);
        EXPECT_EQ (b.toggle.getToggleState(), c.visible == 2);
        EXPECT_EQ (a.bankBrowserClosed, c.visible == 0);
        EXPECT_EQ (browser.isVisible(), c.visible != 0);
    }

    // A click on the bank's name is the selector's.
    EXPECT_EQ (a.getComponentAt (a.label.getBounds().getCentre()), &a);

    // Closed elsewhere (the browser's own button): the toggle follows.
    clickCentre (b);
    ASSERT_TRUE (b.toggle.getToggleState());
    settings().setProperty ("BankBrowserVisible", 0, nullptr);
    EXPECT_FALSE (b.toggle.getToggleState());
}

TEST_F (BankEditPanel, TheNamesAreTheSelectedBanksAndFollowFinishedLoadsFromTheArrows)
{
    auto& banks = processor->getBankManager();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return banks.getLibrary().getNumChildren() == 5; }));
    lyrntest::pumpMessages();

    // Whatever each layer plays now, or nothing: the name (no hint text).
    for (int layer = 0; layer < 2; ++layer)
        EXPECT_EQ (panel.getSelector (layer).label.getText(), selectedName (layer)) << layer;

    struct Case
    {
        int layer;
        bool down;
    };

    const Case cases[] = { { 0, true }, { 0, true }, { 0, false }, { 1, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.layer) + (c.down ? " down" : " up"));
        const auto before = selectedName (c.layer);
        auto& selector = panel.getSelector (c.layer);
        click (c.down ? selector.downArrow : selector.upArrow);
        EXPECT_NE (selectedName (c.layer), before) << "the arrow stepped to another bank";
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return selector.label.getText() == selectedName (c.layer); }));
        EXPECT_FALSE (selectedName (c.layer).isEmpty());
        EXPECT_EQ (property ("BankBrowserVisible"), 0) << "the arrows take their own clicks";
    }

    // One bank's name is another's: a renamed entry shows at the next finished load.
    banks.getLibrary().getChild (0).setProperty ("display-name", "Renamed", nullptr);
    banks.getSelectedBank (1).setProperty ("display-name", "Renamed B", nullptr);
    panel.bankLoadsFinished (&banks);
    EXPECT_EQ (panel.getSelector (1).label.getText(), "Renamed B");
}

// The outlines and the link line, as painted: per edit mode while the bank
// browser is closed, and none while it is open.
TEST_F (BankEditPanel, TheOutlinesShowTheEditedLayersAndTheLinkLineJoinsThemInLinkMode)
{
    const auto background = panel.getSelector (0).findColour (juce::ResizableWindow::backgroundColourId);
    const auto& a = panel.getSelector (0).getBounds();
    const auto& b = panel.getSelector (1).getBounds();
    const juce::Point<int> edgeA (a.getX() + 2, a.getCentreY()), edgeB (b.getRight() - 3, b.getCentreY());
    // Between selector A and the first edit button, which covers the rest of the line.
    const juce::Point<int> line (a.getRight() + 2, a.getY() + a.getHeight() / 2);

    struct Case
    {
        int mode, visible;
        juce::Colour a, b;
        bool line;
    };

    const auto link = guiColourConstants[2];
    const Case cases[] = {
        { 0, 0, guiColourConstants[0], background, false },
        { 1, 0, background, guiColourConstants[1], false },
        { 2, 0, link, link, true },
        { 2, 1, background, background, false },
        { 3, 0, background, background, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + juce::String (c.mode) + ", browser " + juce::String (c.visible));
        settings().setProperty ("EDIT_MODE", c.mode, nullptr);
        settings().setProperty ("BankBrowserVisible", c.visible, nullptr);
        EXPECT_EQ (panel.isLinkLineShown(), c.line);

        // The bank browser is a sibling: the panel alone shows the outlines.
        const auto image = lyrntest::ReferenceImages::snapshot (panel);
        EXPECT_EQ (image.getPixelAt (edgeA.x, edgeA.y).toDisplayString (true), c.a.toDisplayString (true));
        EXPECT_EQ (image.getPixelAt (edgeB.x, edgeB.y).toDisplayString (true), c.b.toDisplayString (true));
        EXPECT_EQ (image.getPixelAt (line.x, line.y) == link, c.line);
    }
}

// A click on Solo B silences layer A in the rendered sound.
TEST_F (BankEditPanel, TheSoundFollowsASoloClick)
{
    lyrntest::PhraseRender::loadTones (*processor);
    const auto before = lyrntest::PhraseRender::rms (lyrntest::PhraseRender::render (*processor));
    ASSERT_GT (before, 1.0e-4);

    click (panel.getSoloButton (1));
    ASSERT_EQ (property ("SOLO_MODE"), 1);
    const auto after = lyrntest::PhraseRender::rms (lyrntest::PhraseRender::render (*processor));
    EXPECT_LT (after, 0.8 * before);

    ASSERT_TRUE (undo().undo());
    const auto again = lyrntest::PhraseRender::rms (lyrntest::PhraseRender::render (*processor));
    EXPECT_NEAR (again, before, 0.05 * before);
}
