// The layer panels and the control panel inside the instrument GUI: the tune
// and synced-rate snapping, and the sound following an edit made on a panel
// (where each control sits: MainSectionLayoutTest).

#include "editor/Lyrn2_GUI.h"
#include "editor/Lyrn2_Main_Section.h"
#include "tests/gui/support/EditorFixture.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/support/MessagePump.h"
#include "tools/SampleFiles.h"

#include <gtest/gtest.h>

#include <cmath>

struct LayerPanels : lyrntest::EditorFixture
{
    std::unique_ptr<Lyrn2AudioProcessorEditor> editor = openEditor();
    Lyrn2_GUI& gui = guiOf (*editor);
    Lyrn2_Main_Section& main = gui.getMainSection();

    ~LayerPanels() override { lyrntest::expectNoMissingAssets (assets); }

    float value (const juce::String& id)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    void set (const juce::String& id, float v)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    }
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
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    processor->prepareToPlay (rate, blockSize);

    // Tones in place of the factory banks, handed over as the loader does.
    for (int i = 0; i < 1000 && processor->getBankManager().getNumPendingJobs() > 0; ++i)
        juce::Thread::sleep (5);

    for (int layer = 0; layer < 2; ++layer)
    {
        juce::OwnedArray<juce::MemoryBlock> samples;

        for (int note = 48; note <= 96; ++note)
            samples.add (new juce::MemoryBlock (lyrn::makeTone (note)));

        processor->getLayerSynthesiser (layer).loadLayerSamples (samples);
    }

    const auto renderRms = [&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        double sum = 0.0;
        int n = 0;

        for (int i = 0; i < 60; ++i)
        {
            midi.clear();

            if (i % 20 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
            if (i % 20 == 15)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

            processor->processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < blockSize; ++s)
                    sum += (double) block.getSample (ch, s) * block.getSample (ch, s), ++n;
        }

        return std::sqrt (sum / n);
    };

    const auto before = renderRms();
    ASSERT_GT (before, 1.0e-4);

    auto& gain = main.controlPanel.gain;
    gain.setValue (gain.getMinimum() + 0.25 * (gain.getMaximum() - gain.getMinimum()), juce::sendNotificationSync);
    const auto after = renderRms();
    EXPECT_LT (after, before * 0.7);
}
