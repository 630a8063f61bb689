// The image keyboard's key width, without a window.

#include "gui_lib/Image_Keyboard.h"
#include "tests/gui/support/RecordingKeyboardState.h"

#include <gtest/gtest.h>

TEST (Keyboard, AnImageKeyboardFitsTwentyTwoWhiteKeysInWholePixels)
{
    lyrntest::RecordingKeyboardState state;
    // The width an unsized keyboard reports is the fallback for widths too narrow to divide.
    const auto defaultWidth = corvane::gui::Image_Keyboard (state, juce::KeyboardComponentBase::horizontalKeyboard, {}, {}, {}, {})
                                  .getKeyWidth();

    struct Row { int width; float keyWidth; };
    // 1100 / 22 = 50. 1109 / 22 = 50.4, cut to 50 whole pixels. At 21 or 0 pixels no key gets a
    // whole pixel, so the width stays at the default.
    const Row rows[] = { { 1100, 50.0f }, { 1109, 50.0f }, { 21, defaultWidth }, { 0, defaultWidth } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.width);
        corvane::gui::Image_Keyboard keyboard (state, juce::KeyboardComponentBase::horizontalKeyboard, {}, {}, {}, {});
        keyboard.setSize (row.width, 100);
        EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), row.keyWidth);
    }
}
