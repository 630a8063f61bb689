// The layer panels and the control panel inside the instrument GUI: the tune
// and synced-rate snapping, and the sound following an edit made on a panel
// (where each control sits: MainSectionLayoutTest).

#include "tests/gui/support/MainSectionFixture.h"
#include "tests/gui/support/PhraseRender.h"

#include <gtest/gtest.h>

struct LayerPanels : lyrntest::MainSectionFixture
{
};

TEST_F (LayerPanels, TuneMovesInWholeStepsUnlessShiftIsHeldAndASyncedRateSnaps)
{
    auto& tune = main.voicePanel.tune;
    EXPECT_EQ (tune.snapValue (2.7, juce::Slider::absoluteDrag), 2.0);
    EXPECT_EQ (tune.snapValue (-2.7, juce::Slider::absoluteDrag), -2.0);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (tune.snapValue (2.7, juce::Slider::absoluteDrag), 2.7);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();

    using Knob = Lyrn2_LFO_Panel::SyncedKnob;
    const std::pair<double, float> snaps[] = { { 5.0, 4.73871f }, { 0.125, 0.125f }, { 10.0, 10.0f },
                                              // values from a damaged state stay within the sixteen
                                              { -3.0, 0.125f }, { 40.0, 10.0f }, { 1.0e300, 10.0f }, { -1.0e300, 0.125f },
                                              { std::numeric_limits<double>::quiet_NaN(), 0.125f } };

    for (const auto& [attempted, shown] : snaps)
        EXPECT_FLOAT_EQ (Knob::syncedRate (attempted), shown) << attempted;

    // Which sync parameter counts follows the edit mode.
    auto& rate = main.lfoPanel.rate;
    set ("LayerALFOSync", 0.0f);
    set ("LayerBLFOSync", 1.0f);
    settings().setProperty ("EDIT_MODE", 1, nullptr);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return rate.synced; }));
    EXPECT_FLOAT_EQ ((float) rate.snapValue (5.0, juce::Slider::absoluteDrag), 4.73871f);

    settings().setProperty ("EDIT_MODE", 0, nullptr);
    EXPECT_FALSE (rate.synced);
    EXPECT_EQ (rate.snapValue (5.0, juce::Slider::absoluteDrag), 5.0);

    // In mode 0 only A's sync counts; in link mode the last change wins.
    set ("LayerBLFOSync", 0.0f);
    set ("LayerBLFOSync", 1.0f);
    lyrntest::pumpMessages();
    EXPECT_FALSE (rate.synced);
    settings().setProperty ("EDIT_MODE", 2, nullptr);
    set ("LayerBLFOSync", 0.0f);
    set ("LayerBLFOSync", 1.0f);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return rate.synced; }));
}

// A panel's edit reaches the sound: the master gain knob turned down lowers
// the level of a rendered phrase.
TEST_F (LayerPanels, TheSoundFollowsAPanelEdit)
{
    lyrntest::PhraseRender::loadTones (*processor);
    const auto renderRms = [&] { return lyrntest::PhraseRender::rms (lyrntest::PhraseRender::render (*processor)); };

    const auto before = renderRms();
    ASSERT_GT (before, 1.0e-4);

    auto& gain = main.controlPanel.gain;
    gain.setValue (gain.getMinimum() + 0.25 * (gain.getMaximum() - gain.getMinimum()), juce::sendNotificationSync);
    const auto after = renderRms();
    EXPECT_LT (after, before * 0.7);
}
