// The editor's settings window: the seven rows it lists, and a window built
// fresh on every opening.

#include "gui_lib/PluginSettingsDialogue.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/gui/support/EditorFixture.h"
#include "tests/support/MessagePump.h"

TEST (SettingsList, ListsTheSevenRowsWithTheirLabelsAndChoices)
{
    struct Row
    {
        const char* property;
        const char* label;
        const char* choices;
    };

    // Row order matters: the rows must come back in exactly this order.
    const Row expected[] = {
        { "LayerAMidiChannel", "Layer A MIDI Channel", "All 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16" },
        { "LayerBMidiChannel", "Layer B MIDI Channel", "All 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16" },
        { "AllowTailOffOnTransportStop", "Allow tail-off on host transport stop", "Off On" },
        { "upbFontSize", "Patch browser font scale", "100% 110% 120% 130% 140% 150%" },
        { "ParameterDisplayTimerLength", "Parameter display timer (seconds)", "1 2 3 4 5" },
        { "modWheelSensitivity", "Mod wheel LFO sensitivity", "Low Medium High" },
        { "KeyboardMIDIRange", "Keyboard MIDI Range", "Lyrn IV (C1-C5)|Classic Lyrn (C2-C6)" },
    };

    const auto rows = PluginGUIContainer::createSettingsList();
    // A row added or removed fails here before any labels are compared.
    ASSERT_EQ (rows.size(), std::size (expected));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (expected[i].property);
        EXPECT_EQ (rows[i].property.toString(), expected[i].property);
        EXPECT_EQ (rows[i].label, expected[i].label);
        // The keyboard range choices contain spaces, so they are joined with "|" to keep them
        // readable; the other rows are joined with spaces.
        const bool spaced = rows[i].property != juce::Identifier ("KeyboardMIDIRange");
        EXPECT_EQ (rows[i].choices.joinIntoString (spaced ? " " : "|"), expected[i].choices);
    }
}

struct DisplaySettingsWindow : lyrntest::EditorFixture
{
    void SetUp() override
    {
        // Windows need a desktop, so the test is skipped when no display is available.
        if (! lyrntest::DesktopInput::haveDisplay())
            GTEST_SKIP() << "no X display";
    }
};

TEST_F (DisplaySettingsWindow, TheButtonOpensItHidesItAndThenBuildsItAnew)
{
    auto editor = openEditor();
    auto& container = editor->getContainer();
    auto& button = container.getFrame().getHeader().getSettingsButton();
    // No window exists until the first opening.
    EXPECT_EQ (container.getSettingsWindow(), nullptr);

    // Set before the first opening, so the row must show 1 when the window appears.
    user().setProperty ("modWheelSensitivity", 1, nullptr);
    button.triggerClick();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return container.getSettingsWindow() != nullptr && container.getSettingsWindow()->isShowing(); }));
    auto* first = container.getSettingsWindow();
    EXPECT_EQ (first->getName(), "Settings");
    EXPECT_FALSE (first->isResizable());

    auto* dialogue = dynamic_cast<corvane::gui::PluginSettingsDialogue*> (first->getContentComponent());
    ASSERT_NE (dialogue, nullptr);
    EXPECT_EQ (dialogue->getBounds().getWidth(), 600);
    // The height is 36 pixels for each of the 7 rows plus 24 and 134: 252 + 24 + 134 = 410.
    EXPECT_EQ (dialogue->getHeight(), 7 * 36 + 24 + 134);
    auto& rows = dialogue->getSettingsWindow().getSettingsComponent();
    ASSERT_EQ (rows.getNumRows(), 7);
    // Row 5 is the sixth entry, the mod wheel sensitivity.
    EXPECT_EQ (rows.getRow (5).getSelectedItemIndex(), 1);

    // Picking an entry writes the tree at once.
    rows.getRow (5).setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ ((int) user()["modWheelSensitivity"], 2);

    // The button again hides it; the next opening brings fresh values.
    button.triggerClick();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! first->isVisible(); }));
    // Hiding keeps the same window object alive.
    EXPECT_EQ (container.getSettingsWindow(), first);

    user().setProperty ("modWheelSensitivity", 0, nullptr);
    button.triggerClick();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return container.getSettingsWindow() != nullptr && container.getSettingsWindow()->isShowing(); }));
    auto* second = dynamic_cast<corvane::gui::PluginSettingsDialogue*> (container.getSettingsWindow()->getContentComponent());
    ASSERT_NE (second, nullptr);
    // The value changed while the window was hidden shows on reopening, so the contents were
    // rebuilt.
    EXPECT_EQ (second->getSettingsWindow().getSettingsComponent().getRow (5).getSelectedItemIndex(), 0);

    // Closed with the editor.
    editor.reset();
}
