// The layer panels and the control panel inside the instrument GUI: every
// control at its box, the tune and synced-rate snapping, and the sound
// following an edit made on a panel.

#include "tests/gui/support/MainSectionFixture.h"
#include "tests/gui/support/PhraseRender.h"

#include <gtest/gtest.h>

struct LayerPanels : lyrntest::MainSectionFixture
{
};

TEST_F (LayerPanels, EveryControlSitsAtItsBoxInTheGui)
{
    auto& v = main.voicePanel;
    auto& l = main.lfoPanel;
    auto& f = main.filterPanel;
    auto& a = main.ampEnvelopePanel;
    auto& e = main.eqPanel;
    auto& p = main.performancePanel;
    auto& c = main.controlPanel;

    const std::pair<juce::Component*, const char*> rows[] = {
        { &v, "Voice" }, { &l, "LFO" }, { &f, "Filter" }, { &a, "AmpEnvelope" }, { &e, "EQ" }, { &p, "Performance" },
        { &c, "Control" },
        { &v.tune, "Voice.Tune" }, { &v.level, "Voice.Level" }, { &v.detune, "Voice.Detune" }, { &v.pan, "Voice.Pan" },
        { &v.wowLevel, "Voice.WowLevel" }, { &v.flutterLevel, "Voice.FlutterLevel" }, { &v.wowSpeed, "Voice.WowSpeed" },
        { &v.instability, "Voice.Instability" }, { &v.flutterSpeed, "Voice.FlutterSpeed" },
        { &l.target, "LFO.Target" }, { &l.shape, "LFO.Shape" }, { &l.smooth, "LFO.Smooth" }, { &l.fadeIn, "LFO.FadeIn" },
        { &l.sync, "LFO.Sync" }, { &l.rate, "LFO.Rate" }, { &l.amount, "LFO.Amount" },
        { &f.cutoff, "Filter.Cutoff" }, { &f.resonance, "Filter.Resonance" }, { &f.tracking, "Filter.Tracking" },
        { &f.type, "Filter.Type" }, { &f.mode, "Filter.Mode" }, { &f.envelopeAmount, "Filter.EnvelopeAmount" },
        { &f.envelopeAttack, "Filter.EnvelopeAttack" }, { &f.envelopeDecay, "Filter.EnvelopeDecay" },
        { &f.envelopeSustain, "Filter.EnvelopeSustain" }, { &f.envelopeRelease, "Filter.EnvelopeRelease" },
        { &a.attack, "AmpEnvelope.Attack" }, { &a.decay, "AmpEnvelope.Decay" }, { &a.sustain, "AmpEnvelope.Sustain" },
        { &a.release, "AmpEnvelope.Release" },
        { &e.lowGain, "EQ.LowGain" }, { &e.lowCrossover, "EQ.LowCrossover" }, { &e.midGain, "EQ.MidGain" },
        { &e.highCrossover, "EQ.HighCrossover" }, { &e.highGain, "EQ.HighGain" },
        { &p.bendRange, "Performance.BendRange" }, { &p.velocityToVolume, "Performance.VelocityToVolume" },
        { &p.velocityToVCF, "Performance.VelocityToVCF" }, { &p.aftertouchToBrake, "Performance.AftertouchToBrake" },
        { &p.aftertouchToVCF, "Performance.AftertouchToVCF" },
        { &c.gain, "Control.MasterGain" }, { &c.balance, "Control.MasterBalance" }, { &c.tune, "Control.MasterTune" },
    };

    for (const auto& [component, name] : rows)
    {
        SCOPED_TRACE (name);
        const auto& b = LayoutBoxes::get (name);
        EXPECT_EQ (inGui (*component), juce::Rectangle<int> (b.x, b.y, b.w, b.h));
        EXPECT_TRUE (component->isVisible());
    }

    // Each layer control is bound: its name is a parameter ID.
    for (auto* k : std::initializer_list<juce::Component*> { &v.tune, &l.rate, &f.cutoff, &a.release, &e.highGain,
                                                              &p.aftertouchToVCF, &c.balance })
        EXPECT_NE (processor->getValueTreeState().getParameter (k->getName()), nullptr) << k->getName();
}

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
                                              { -3.0, 0.125f }, { 40.0, 10.0f } };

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
