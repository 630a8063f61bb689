// Text carets in a real window: only the focused field's caret blinks.

#include "gui_lib/FocusedCaret.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
FocusedCaret* caretOf (juce::Component& field)
{
    if (auto* caret = dynamic_cast<FocusedCaret*> (&field))
        return caret;

    for (auto* child : field.getChildren())
        if (auto* caret = caretOf (*child))
            return caret;

    return nullptr;
}

struct TwoFields : juce::Component
{
    TwoFields()
    {
        setLookAndFeel (&lookAndFeel);

        for (auto* field : { &first, &second })
        {
            field->setText ("some text");
            addAndMakeVisible (*field);
        }

        setBounds (80, 80, 300, 80);
        first.setBounds (10, 10, 280, 24);
        second.setBounds (10, 44, 280, 24);
    }

    ~TwoFields() override
    {
        removeFromDesktop();
        setLookAndFeel (nullptr);
    }

    KvJuce_UPB_LookAndFeel lookAndFeel { nullptr };
    juce::TextEditor first, second;
};
} // namespace

TEST (DisplayFocusedCaret, OnlyTheFocusedFieldsCaretBlinksAndItStopsWhenTheFocusMoves)
{
    if (! lyrntest::DesktopInput::haveDisplay())
        GTEST_SKIP() << "no X display";

    TwoFields window;
    ASSERT_TRUE (lyrntest::DesktopInput::showAsWindow (window));
    auto* first = caretOf (window.first);
    auto* second = caretOf (window.second);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Placed (text set, laid out) but unfocused: no timer wakes the window for them.
    EXPECT_FALSE (first->isBlinking());
    EXPECT_FALSE (second->isBlinking());

    ASSERT_TRUE (lyrntest::DesktopInput::focus (window));

    window.first.grabKeyboardFocus();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return window.first.hasKeyboardFocus (false); }));
    EXPECT_TRUE (first->isBlinking());
    EXPECT_FALSE (second->isBlinking());
    // It blinks: hidden and shown again in turn, by its timer alone (nothing
    // else here places it), however late a loaded machine brings the ticks.
    int toggles = 0;
    bool shown = first->isVisible();
    EXPECT_TRUE (lyrntest::pumpUntil ([&]
    {
        if (first->isVisible() != shown)
        {
            shown = ! shown;
            ++toggles;
        }

        return toggles == 2;
    }));

    window.second.grabKeyboardFocus();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return window.second.hasKeyboardFocus (false); }));
    EXPECT_FALSE (first->isBlinking());
    EXPECT_FALSE (first->isVisible());
    EXPECT_TRUE (second->isBlinking());
}
