#pragma once

#include "gui_lib/UPB_StyleSheet.h"

#include <gtest/gtest.h>

namespace lyrntest
{
/** The browser font scale is one value for the whole process: a test that
    changes it leaves it at 1.0 for the tests after it. */
class FontScaleFixture : public ::testing::Test
{
protected:
    void TearDown() override { browserFontScale = 1.0f; }
};
} // namespace lyrntest
