// The instrument GUI's behaviour: the voices label, the two browsers and the
// settings that open and size them, the edit-mode commands, and what a new
// editor must not replay.

#include "tests/gui/support/EditorFixture.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/support/MessagePump.h"

#include <thread>

namespace
{
using InstrumentGui = lyrntest::EditorFixture;

// The event comes from the main mouse source with pressure 1 and one click. The component is both
// its event component and its originator, and the mouse-down position equals the position, so the
// event reads as a plain click with no drag.
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, 1, false };
}

// The plain value is converted to the parameter's normalised range, and the host-notifying setter
// is used so the parameter's listeners hear the change.
void setParameter (Lyrn2AudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// This is the inverse of setParameter: it reads the normalised value and converts it back to the
// plain one.
float getParameter (Lyrn2AudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.getValueTreeState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}
} // namespace

// For each type, the parameter is set before the editor opens, so the label must be right in its
// first state. The label is hidden only for type 1.
TEST_F (InstrumentGui, TheVoicesLabelFollowsEnsembleTypeFromTheFirstFrame)
{
    for (const int type : { 0, 1 })
    {
        SCOPED_TRACE (type);
        setParameter (*processor, "EnsembleType", (float) type);
        auto editor = openEditor();
        auto& label = guiOf (*editor).getVoicesLabel();
        EXPECT_EQ (label.isVisible(), type != 1);

        // And afterwards, on the message thread.
        setParameter (*processor, "EnsembleType", (float) (1 - type));
        // The label changes on the message thread, so messages are pumped until it follows the
        // flipped type.
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return label.isVisible() == (type == 1); }));
    }

    lyrntest::expectNoMissingAssets (assets);
}

// Layer A's area starts at x 160, while layer B's area ends at 2434 and so starts at 982. The
// resize limit spans both areas: 2434 − 160 = 2274 wide and 1228 high.
TEST_F (InstrumentGui, TheBankBrowserOpensForALayerAndKeepsTheSizeTheUserGivesIt)
{
    auto editor = openEditor();
    auto& gui = guiOf (*editor);
    auto& browser = gui.getBankBrowser();
    EXPECT_FALSE (browser.isVisible());

    // Layer B's selector ends at 2434: the B area hangs from there leftwards.
    const juce::Rectangle<int> areaA (160, 169, 1452, 756), areaB (2434 - 1452, 169, 1452, 756);
    EXPECT_EQ (gui.getBankBrowserArea (0), areaA);
    EXPECT_EQ (gui.getBankBrowserArea (1), areaB);
    EXPECT_EQ (browser.getSizeConstrainer().getLimit(), juce::Rectangle<int> (160, 169, 2274, 1228));

    // In this setting, 0 means closed and 1 or 2 means open for layer A or layer B, as getLayer
    // shows.
    settings().setProperty ("BankBrowserVisible", 2, nullptr);
    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (browser.getLayer(), 1);
    EXPECT_EQ (browser.getBounds(), areaB);

    // The handle resizes it with its right edge kept (layer B).
    browser.setBounds (areaB.getRight() - 1000, 169, 1000, 600);
    // Resizing the browser writes its new size into the user settings. Layer B's area keeps its
    // right edge, so it now starts at 2434 − 1000 = 1434. Layer A's area keeps its left edge at
    // 160.
    EXPECT_EQ (user()["BankBrowserComponentWidth"], juce::var (1000));
    EXPECT_EQ (user()["BankBrowserComponentHeight"], juce::var (600));
    EXPECT_EQ (gui.getBankBrowserArea (1), juce::Rectangle<int> (1434, 169, 1000, 600));
    EXPECT_EQ (gui.getBankBrowserArea (0), juce::Rectangle<int> (160, 169, 1000, 600));

    settings().setProperty ("BankBrowserVisible", 1, nullptr);
    EXPECT_EQ (browser.getLayer(), 0);
    EXPECT_EQ (browser.getBounds(), juce::Rectangle<int> (160, 169, 1000, 600));

    // A new editor opens it at the stored size.
    editor.reset();
    // Destroying the editor writes the browser as closed, but the stored size survives for the
    // next editor.
    EXPECT_EQ (settings()["BankBrowserVisible"], juce::var (false));
    editor = openEditor();
    EXPECT_EQ (guiOf (*editor).getBankBrowserArea (1), juce::Rectangle<int> (1434, 169, 1000, 600));
}

TEST_F (InstrumentGui, AClickOutsideTheOpenBankBrowserAndItsSelectorClosesIt)
{
    auto editor = openEditor();
    auto& gui = guiOf (*editor);

    struct Row
    {
        const char* where;
        juce::Point<float> position;
        bool staysOpen;
    };

    // In each row the browser is open for layer A. A click on the browser or on A's selector keeps
    // it open, while a click on B's selector or on the keyboard closes it and writes 0.
    const Row rows[] = {
        { "on the open browser", { 800.0f, 500.0f }, true },
        { "on layer A's selector", { 600.0f, 100.0f }, true },
        { "on layer B's selector", { 2000.0f, 100.0f }, false },
        { "on the keyboard", { 1200.0f, 1400.0f }, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.where);
        settings().setProperty ("BankBrowserVisible", 1, nullptr);
        ASSERT_TRUE (gui.getBankBrowser().isVisible());

        // mouseUp is called directly on the GUI, so the row positions are in the GUI's own
        // coordinates.
        gui.mouseUp (mouseEventAt (gui, row.position));
        EXPECT_EQ (gui.getBankBrowser().isVisible(), row.staysOpen);
        EXPECT_EQ ((int) settings()["BankBrowserVisible"], row.staysOpen ? 1 : 0);
        // The setting is reset to 0 so that the next row's write of 1 is a real change. A
        // ValueTree sends no notification when a property is set to the value it already holds.
        settings().setProperty ("BankBrowserVisible", 0, nullptr);
    }

    // Opening the patch browser closes the bank browser.
    settings().setProperty ("BankBrowserVisible", 2, nullptr);
    // Opening the patch browser while the bank browser is open for layer B must close the bank
    // browser and write 0 to its setting.
    settings().setProperty ("isBrowserVisible", true, nullptr);
    EXPECT_TRUE (gui.getPatchBrowser().isVisible());
    EXPECT_FALSE (gui.getBankBrowser().isVisible());
    EXPECT_EQ ((int) settings()["BankBrowserVisible"], 0);

    // Hiding the patch browser itself (its Close button) is written back.
    gui.getPatchBrowser().setVisible (false);
    EXPECT_EQ (settings()["isBrowserVisible"], juce::var (false));
}

TEST_F (InstrumentGui, DamagedSettingsOpenNoBrowserAndNoEmptyOrGiantOne)
{
    struct Row
    {
        juce::var visible, width, height;
        bool open;
        juce::Rectangle<int> areaA;
    };

    // Values 7, −1 and 1e300 are outside 0 to 2 and open nothing. A width of 0 or "wide" gives
    // 920, a height of −40 gives 479, 99999 is held to the 2274 × 1228 limit, 800.5 becomes 800,
    // and the string "2" opens the browser.
    const Row rows[] = {
        { 7, 1452, 756, false, { 160, 169, 1452, 756 } },
        { -1, 1452, 756, false, { 160, 169, 1452, 756 } },
        { 1.0e300, 1452, 756, false, { 160, 169, 1452, 756 } },
        { false, 0, -40, false, { 160, 169, 920, 479 } },
        { 1, 99999, 99999, true, { 160, 169, 2274, 1228 } },
        { "2", "wide", 800.5, true, { 160, 169, 920, 800 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.visible.toString() + ", " + row.width.toString() + " x " + row.height.toString());
        // The sizes are written before the editor is built, so it reads them when it opens.
        user().setProperty ("BankBrowserComponentWidth", row.width, nullptr);
        user().setProperty ("BankBrowserComponentHeight", row.height, nullptr);
        auto editor = openEditor();
        auto& gui = guiOf (*editor);
        EXPECT_EQ (gui.getBankBrowserArea (0), row.areaA);

        settings().setProperty ("BankBrowserVisible", row.visible, nullptr);
        EXPECT_EQ (gui.getBankBrowser().isVisible(), row.open);

        // One reading everywhere: the outline, the click-catcher over the
        // panels and the lit bank selector agree with the browser.
        auto& selectors = gui.getMainSection().bankEditPanel;
        EXPECT_EQ (gui.getBorder (0).isOutlineShown() || gui.getBorder (1).isOutlineShown(), row.open);
        EXPECT_EQ (gui.getMainSection().clickCatcher.isVisible(), row.open);
        EXPECT_EQ (selectors.getSelector (0).toggle.getToggleState() || selectors.getSelector (1).toggle.getToggleState(), row.open);

        // Even when the browser opens for layer B, its size matches the layer A area given in the
        // row.
        if (row.open)
        {
            EXPECT_EQ (gui.getBankBrowser().getWidth(), row.areaA.getWidth());
            EXPECT_EQ (gui.getBankBrowser().getHeight(), row.areaA.getHeight());
        }
    }
}

TEST_F (InstrumentGui, TheFontSizeSettingScalesTheBankBrowserListsWithinItsRange)
{
    auto editor = openEditor();
    auto& gui = guiOf (*editor);

    struct Row
    {
        juce::var choice;
        int rowHeight;
        float scale;
    };

    // Choice 0 gives 35 px rows at scale 1.0. Choices 2 and 5 give 35 × 1.2 = 42 and 35 × 1.5 =
    // 52.5, shown as 52. Choice 40 is held to the top value, and −3 or "x" fall back to choice 0.
    const Row rows[] = { { 0, 35, 1.0f }, { 5, 52, 1.5f }, { 2, 42, 1.2f }, { 40, 52, 1.5f }, { -3, 35, 1.0f }, { "x", 35, 1.0f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.choice.toString());
        user().setProperty ("upbFontSize", row.choice, nullptr);
        EXPECT_FLOAT_EQ (browserFontScale, row.scale);

        for (auto* list : gui.getBankBrowser().getLists())
            EXPECT_EQ (list->getRowHeight(), row.rowHeight);
    }
}

TEST_F (InstrumentGui, EditModeCommandsAreUndoableAndTheSettingsKeyDoesNothing)
{
    auto editor = openEditor();
    auto* keys = editor->getCommandManager().getKeyMappings();
    auto& undo = processor->getUndoManager();

    struct Row
    {
        juce::juce_wchar key;
        int editMode;
    };

    // Ctrl+B, Ctrl+L and Ctrl+A set edit modes 1, 2 and 0. Ctrl+comma is handled but leaves the
    // mode unchanged.
    const Row rows[] = { { 'b', 1 }, { 'l', 2 }, { 'a', 0 }, { ',', 0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String::charToString (row.key));
        // The A row starts from mode 1 so that its switch to 0 is a visible change. The other rows
        // start from 0.
        settings().setProperty ("EDIT_MODE", row.key == 'a' ? 1 : 0, nullptr);
        undo.beginNewTransaction();
        const auto before = settings()["EDIT_MODE"];

        EXPECT_TRUE (keys->keyPressed (juce::KeyPress (row.key, juce::ModifierKeys::ctrlModifier, 0), editor.get()));
        EXPECT_EQ ((int) settings()["EDIT_MODE"], row.editMode);

        // The settings key changes nothing, so there is no step of its own to undo.
        if (row.key != ',')
        {
            undo.undo();
            EXPECT_EQ (settings()["EDIT_MODE"], before);
        }
    }
}

// The processor loads a reverb preset over the reverb's parameters whenever
// "ReverbPreset" changes: a new editor must not make it do so again.
TEST_F (InstrumentGui, ANewEditorReappliesNoReverbPreset)
{
    settings().setProperty ("ReverbPreset", 3, nullptr);
    const auto presetSize = getParameter (*processor, "ReverbSize");
    // ReverbSize is moved to the other side of 0.5 from the preset's value, so a preset that is
    // applied again would show up as a changed size.
    setParameter (*processor, "ReverbSize", presetSize > 0.5f ? 0.1f : 0.9f);
    const auto edited = getParameter (*processor, "ReverbSize");

    // Two editors are opened in turn, so a replay on any later open is caught, not just on the
    // first.
    for (int i = 0; i < 2; ++i)
    {
        auto editor = openEditor();
        EXPECT_FLOAT_EQ (getParameter (*processor, "ReverbSize"), edited);
    }
}

// Failures the instance reports reach the user once, as in-window alerts.
TEST_F (InstrumentGui, ReportedErrorsShowAsOneAlertPerBurstAndNeverInALaterEditor)
{
    auto& channel = processor->getPatchManager().getErrorChannel();
    channel.report ("The settings could not be read.");
    channel.report ("\"A.xml\" could not be written.");
    channel.report ("\"B.xml\" could not be moved to the trash.");

    {
        auto editor = openEditor();
        auto& alerts = guiOf (*editor).getAlertManager();
        // Three reports made before the editor existed arrive as a single panel. Only the first
        // two messages are checked among its lines.
        ASSERT_EQ (alerts.getPanels().size(), 1u);
        auto* alert = alerts.getNewestAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), "ERROR");
        EXPECT_EQ (alert->getButton (0).getButtonText(), "OK");
        const auto lines = juce::StringArray::fromLines (alert->getMessage());
        for (const auto* line : { "The settings could not be read.", "\"A.xml\" could not be written." })
            EXPECT_TRUE (lines.contains (line)) << alert->getMessage();

        std::thread worker ([&] { channel.report ("first"); channel.report ("second"); });
        worker.join();
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return alerts.getPanels().size() == 2; }));
        lyrntest::pumpMessages();
        EXPECT_EQ (alerts.getPanels().size(), 2u);
    }

    // A later editor starts with no panels, because errors that have already been shown are not
    // shown again.
    auto next = openEditor();
    lyrntest::pumpMessages();
    EXPECT_TRUE (guiOf (*next).getAlertManager().getPanels().empty());
}

TEST_F (InstrumentGui, AnsweringAnAlertReportedBeforeTheEditorOpenedLeavesTheGuiShown)
{
    processor->getPatchManager().getErrorChannel().report ("The settings could not be read.");
    auto editor = openEditor();
    auto& gui = guiOf (*editor);
    auto* alert = gui.getAlertManager().getNewestAlert();
    ASSERT_NE (alert, nullptr);

    // Clicking OK on an alert that was reported before the editor opened must remove the panel and
    // leave the GUI itself visible.
    alert->getButton (0).triggerClick();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return gui.getAlertManager().getPanels().empty(); }));
    EXPECT_TRUE (gui.isVisible());
}
