// The editor's size: where it opens, what it stores, how a resize scales the
// one container, and what the frame lets through to the instrument GUI.

#include "gui_lib/DesktopArea.h"
#include "tests/gui/support/EditorFixture.h"
#include "tests/gui/support/MissingAssets.h"

namespace
{
constexpr int naturalWidth = 2600, naturalHeight = 1753; // background 2600 x 1625 with the 83 and 45 bars

// Counts what a resize of the editor does to a panel.
struct ProbePanel : Lyrn2_GUI_Base
{
    using Lyrn2_GUI_Base::Lyrn2_GUI_Base;
    void resized() override { ++resizes; }
    void setScaleTransform (juce::AffineTransform t) override { ++scales; lastScale = t; }

    int resizes = 0, scales = 0;
    juce::AffineTransform lastScale;
};

// A desktop user area of a fixed size in place of the display's.
using FixedDesktop = corvane::gui::DesktopArea::ScopedOverride;

using EditorSizing = lyrntest::EditorFixture;
} // namespace

TEST_F (EditorSizing, OpensAtTheStoredOrFirstSizeAndStoresOnlyWhatTheUserChooses)
{
    struct Row
    {
        juce::var storedWidth, storedHeight;
        int width, height; // where it opens
    };

    const Row rows[] = {
        { -1, -1, 1040, 701 },       // a new installation: 0.4 of the natural size, truncated
        { 1300, -1, 1040, 701 },     // half a pair is no size
        { 1300, 877, 1300, 877 },    // sizes the editor stored come back as they were
        { 1301, 877, 1301, 877 },
        { 1299, 876, 1299, 876 },
        { 1300, 876, 1300, 877 },    // a pixel off the ratio: put in it
        { 0, 0, 300, 202 },          // damaged: the constrainer's minimum
        { 100000, 5, 10400, 7012 },  // damaged: at most four natural sizes, in ratio
        { -5, 400, 593, 400 },       // damaged: ratio kept from the height
        { 1300, 5, 1300, 877 },      // in range but out of ratio: the height follows the width
        { 5, 1300, 300, 202 },
        { 2000, 700, 2000, 1348 },
        { 1.0e300, "wide", 10400, 7012 },
    };

    // A desktop larger than any of them.
    FixedDesktop desktop ({ 0, 0, 20000, 20000 });

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.storedWidth.toString() + " x " + row.storedHeight.toString());
        user().setProperty ("width", row.storedWidth, nullptr);
        user().setProperty ("height", row.storedHeight, nullptr);

        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), row.width);
        EXPECT_EQ (editor->getHeight(), row.height);
        EXPECT_EQ (editor->getNaturalWidth(), (float) naturalWidth);
        EXPECT_EQ (editor->getNaturalHeight(), (float) naturalHeight);
        EXPECT_EQ (editor->getContainer().getBounds(), juce::Rectangle<int> (naturalWidth, naturalHeight));
        EXPECT_NEAR (editor->getScaleTransform().mat00, row.width / (float) naturalWidth, 1.0e-6);
        EXPECT_TRUE (editor->getContainer().getTransform() == editor->getScaleTransform());

        // Opening stores nothing.
        EXPECT_EQ (user()["width"], row.storedWidth);
        EXPECT_EQ (user()["height"], row.storedHeight);
    }

    lyrntest::expectNoMissingAssets (assets);
}

TEST_F (EditorSizing, AResizeKeepsTheRatioAndMinimumStoresItAndOnlyRescales)
{
    auto editor = openEditor();
    auto& gui = guiOf (*editor);
    ProbePanel probe (processor->getValueTreeState(), settings(), *editor, &gui);
    gui.addAndMakeVisible (probe);
    probe.resizes = 0;

    // The user drags the corner: the constrainer applies.
    editor->setBoundsConstrained ({ 0, 0, 1300, 876 });
    EXPECT_EQ (editor->getWidth(), 1300);
    EXPECT_NEAR (editor->getHeight(), 1300.0 * naturalHeight / naturalWidth, 1.0);
    EXPECT_EQ (user()["width"], juce::var (1300));
    EXPECT_EQ (user()["height"], juce::var (editor->getHeight()));
    EXPECT_FLOAT_EQ (editor->getScaleTransform().mat00, 1300.0f / naturalWidth);
    EXPECT_FLOAT_EQ (editor->getScaleTransform().mat11, 1300.0f / naturalWidth);
    EXPECT_EQ (probe.scales, 1);
    EXPECT_TRUE (probe.lastScale == editor->getScaleTransform());
    EXPECT_EQ (probe.resizes, 0);
    EXPECT_EQ (editor->getContainer().getBounds(), juce::Rectangle<int> (naturalWidth, naturalHeight));

    editor->setBoundsConstrained ({ 0, 0, 200, 135 });
    EXPECT_EQ (editor->getWidth(), 300);
    EXPECT_EQ (editor->getHeight(), juce::roundToInt (300.0 * naturalHeight / naturalWidth));
    EXPECT_EQ (user()["width"], juce::var (300));

    // The next editor opens where this one was left.
    editor.reset();
    editor = openEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (300, (int) user()["height"]));
}

// A stored size (or the first size) larger than the screen opens fitted into
// the display's user area less the room of the host's window frame (16 wide,
// 48 high), in ratio and never below the minimum; the stored size stays
// until the user resizes.
TEST_F (EditorSizing, AStoredSizeLargerThanTheScreenOpensFittedAndStaysStored)
{
    struct Row
    {
        juce::Rectangle<int> userArea;
        int storedWidth, storedHeight;
        int width, height;
    };

    const Row rows[] = {
        { { 0, 0, 1400, 870 }, 2600, 1753, 1219, 822 },     // the height limits it, less the title bar
        { { 0, 0, 1000, 2000 }, 2600, 1753, 984, 663 },     // the width limits it, less the borders
        { { 1920, 0, 1400, 1000 }, 1300, 877, 1300, 877 },  // it fits with its frame (on a second screen)
        { { 0, 0, 1400, 900 }, 1300, 877, 1263, 852 },      // it fits, but not with its frame
        { { 0, 0, 1024, 600 }, -1, -1, 818, 552 },          // a new installation on a small screen
        { { 0, 0, 200, 100 }, 2600, 1753, 300, 202 },       // no smaller than the minimum
        { {}, 2600, 1753, 2600, 1753 },                     // no display: as stored
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.userArea.toString());
        FixedDesktop desktop (row.userArea);
        user().setProperty ("width", row.storedWidth, nullptr);
        user().setProperty ("height", row.storedHeight, nullptr);

        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), row.width);
        EXPECT_EQ (editor->getHeight(), row.height);
        EXPECT_FLOAT_EQ (editor->getScaleTransform().mat00, row.width / (float) naturalWidth);
        EXPECT_EQ ((int) user()["width"], row.storedWidth);
        EXPECT_EQ ((int) user()["height"], row.storedHeight);
    }

    // The user's resize is stored.
    FixedDesktop desktop ({ 0, 0, 1400, 870 });
    auto editor = openEditor();
    editor->setBoundsConstrained ({ 0, 0, 1100, 742 });
    EXPECT_NEAR ((int) user()["width"], 1100, 1);
    EXPECT_EQ ((int) user()["width"], editor->getWidth());
    EXPECT_EQ ((int) user()["height"], editor->getHeight());
}

TEST_F (EditorSizing, TheFrameTakesOnlyItsBarsAndTheFirstLayoutPlacesTheGui)
{
    auto editor = openEditor();
    auto& container = editor->getContainer();
    auto& frame = container.getFrame();
    auto& gui = guiOf (*editor);

    EXPECT_EQ (frame.getHeader().getBounds(), juce::Rectangle<int> (0, 0, naturalWidth, 83));
    EXPECT_EQ (frame.getFooter().getBounds(), juce::Rectangle<int> (0, naturalHeight - 45, naturalWidth, 45));
    EXPECT_EQ (gui.getBounds(), juce::Rectangle<int> (0, 83, naturalWidth, 1625));
    EXPECT_TRUE (frame.getShadowImage().isValid());

    // Container coordinates: a bar takes the click, the space between them passes it on.
    EXPECT_TRUE (frame.hitTest (1300, 40));
    EXPECT_TRUE (frame.hitTest (1300, naturalHeight - 20));
    EXPECT_FALSE (frame.hitTest (1300, 700));
    auto* under = container.getComponentAt (1300, 700);
    EXPECT_TRUE (under == &gui || gui.isParentOf (under)) << (under != nullptr ? under->getName() : "nothing");

    EXPECT_EQ (gui.getKeyboard().getBounds(), juce::Rectangle<int> (650, 1164, 1724, 397));
    EXPECT_EQ (gui.getPatchBrowser().getBounds(), juce::Rectangle<int> (47, 16, 2506, 1044));
    EXPECT_EQ (gui.getVoicesLabel().getBounds(), juce::Rectangle<int> (1399, 1014, 70, 18));
    EXPECT_EQ (gui.getMainSection().getBounds(), gui.getLocalBounds());

    // Alerts sit in the middle (0.15 of the width, 0.25 of the height in from
    // each side; 406.25 rounds to 406), notifications in the top-right corner.
    EXPECT_EQ (gui.getAlertManager().getAlertArea(), juce::Rectangle<int> (390, 406, 1820, 813));
    EXPECT_EQ (gui.getAlertManager().getNotificationArea(), juce::Rectangle<int> (1820, 0, 780, 244));
}

// Boxes in the instrument GUI's coordinates come back in the asking panel's.
TEST_F (EditorSizing, LayoutFunctionsTurnGuiBoxesIntoThePanelsOwnCoordinates)
{
    auto editor = openEditor();
    auto& gui = guiOf (*editor);
    ProbePanel panel (processor->getValueTreeState(), settings(), *editor, &gui);
    gui.addAndMakeVisible (panel);
    panel.setBounds (895, 224, 913, 424);

    EXPECT_EQ (panel.getBoxInGUI (895, 224, 10, 10), juce::Rectangle<int> (0, 0, 10, 10));
    EXPECT_EQ (gui.getBoxInGUI (895, 224, 10, 10), juce::Rectangle<int> (895, 224, 10, 10));
    EXPECT_EQ (gui.centredBox (1000, 500, 100, 102), juce::Rectangle<int> (951, 450, 100, 102));
    EXPECT_EQ (gui.centredBox59x114 (100, 500).getX(), 71);
    EXPECT_EQ (gui.centredBox62x63 (100, 500).getX(), 70);
    EXPECT_EQ (panel.centredBox62x63 (1949, 720), juce::Rectangle<int> (1919 - 895, 689 - 224, 62, 63));
}
