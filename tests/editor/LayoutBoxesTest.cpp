/*
 * Checks the static table of layout boxes: names are unique and sizes positive, every box other
 * than a helper fits on the background, and compile-time assertions pin two box bottoms and
 * confirm the range helper reaches past the background height.
 */
#include "editor/LayoutBoxes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST (LayoutBoxes, EveryPictureBoxLiesOnTheBackgroundAndNamesAreUnique)
{
    std::set<std::string> names;

    for (auto& box : LayoutBoxes::boxes)
    {
        SCOPED_TRACE (box.name);
        EXPECT_TRUE (names.insert (box.name).second);
        EXPECT_GT (box.w, 0);
        EXPECT_GT (box.h, 0);

        // Helper boxes skip the bounds check because they may extend off the background, as the
        // range component does.
        if (box.kind == LayoutBoxes::Kind::helper)
            continue;

        EXPECT_GE (box.x, 0);
        EXPECT_GE (box.y, 0);
        EXPECT_LE (box.getRight(), LayoutBoxes::backgroundWidth);
        EXPECT_LE (box.getBottom(), LayoutBoxes::backgroundHeight);
    }

    // The two that overran the earlier 1300-high background.
    static_assert (LayoutBoxes::get ("Gui.Keyboard").getBottom() == 1561);
    static_assert (LayoutBoxes::get ("Control").getBottom() == 1572);

    // The range component reaches past the background; its panel clips it.
    constexpr auto& range = LayoutBoxes::get ("Keyboard.RangeComponent");
    static_assert (range.kind == LayoutBoxes::Kind::helper && range.getBottom() > LayoutBoxes::backgroundHeight);
}
