#pragma once

#include "core/GuiAssetSource.h"

#include <gtest/gtest.h>

namespace lyrntest
{
/** Fails the current test on every image name that the asset source or the
    embedded-image lookup could not serve since the test began (or since the
    last call), naming each; then forgets them. Call it at the end of a test
    that builds widgets, after they have painted. */
void expectNoMissingAssets (GuiAssetSource& source = GuiAssetSource::getInstance());

/** Forgets every miss recorded so far. */
void forgetMissingAssets (GuiAssetSource& source = GuiAssetSource::getInstance());

/** Starts every test with no misses recorded (the GUI tests' main appends it
    to gtest's listeners). */
struct ForgetMissingAssetsPerTest : testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override { forgetMissingAssets(); }
};
} // namespace lyrntest
