#include "core/Lyrn2AudioProcessor.h"

#include <gtest/gtest.h>

// The PhaserRate text asks the phaser itself whether it is synchronised, so a
// locked phaser keeps showing the division it still follows.
TEST (PhaserSyncText, FollowsThePhasersOwnSwitchAndItsLock)
{
    Lyrn2AudioProcessor processor;
    auto& tree = processor.getValueTreeState();
    auto* rate = tree.getParameter ("PhaserRate");
    auto* sync = tree.getParameter ("PhaserSync");

    EXPECT_EQ (rate->getText (0.5f, 100), "2/4");

    sync->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (processor.isPhaserSynchronised());
    EXPECT_EQ (rate->getText (0.5f, 100), "2.55 Hz");

    processor.getPerInstanceSettings().setProperty ("PhaserLock", true, nullptr);
    sync->setValueNotifyingHost (1.0f);
    EXPECT_EQ (rate->getText (0.5f, 100), "2.55 Hz");

    processor.getPerInstanceSettings().setProperty ("PhaserLock", false, nullptr);
    sync->setValueNotifyingHost (1.0f);
    EXPECT_EQ (rate->getText (1.0f, 100), "1/32");
}
