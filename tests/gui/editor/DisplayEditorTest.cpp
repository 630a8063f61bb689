// The editor in a real window: the edit-mode keys reach the GUI's commands
// although no part of the editor asks for the keyboard focus.

#include "tests/gui/support/DesktopInput.h"
#include "tests/gui/support/EditorFixture.h"
#include "tests/support/MessagePump.h"

struct DisplayEditor : lyrntest::EditorFixture
{
    void SetUp() override
    {
        if (! lyrntest::DesktopInput::haveDisplay())
            GTEST_SKIP() << "no X display";
    }
};

TEST_F (DisplayEditor, CtrlKeysReachTheEditModeCommands)
{
    auto editor = openEditor();
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);

    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return editor->isShowing(); }));
    ASSERT_TRUE (lyrntest::DesktopInput::focus (*editor));

    struct Row { const char* keys; int editMode; };
    const Row rows[] = { { "ctrl+b", 1 }, { "ctrl+comma", 1 }, { "ctrl+l", 2 }, { "ctrl+a", 0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.keys);
        ASSERT_TRUE (lyrntest::DesktopInput::xdotool ({ "key", "--clearmodifiers", row.keys }));
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return (int) settings()["EDIT_MODE"] == row.editMode; }));
        lyrntest::pumpUntil ([] { return false; }, 50); // no later change
        EXPECT_EQ ((int) settings()["EDIT_MODE"], row.editMode);
    }

    editor->removeFromDesktop();
}
