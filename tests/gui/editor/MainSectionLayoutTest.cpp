// Where the main section puts everything: one table of every panel and
// control against its row of the layout table, compared in the instrument
// GUI's coordinates, and a walk over the section that finds any panel or
// control no row names. A new panel adds its rows here.

#include "editor/Lyrn2_GUI.h"
#include "editor/Lyrn2_Main_Section.h"
#include "tests/gui/support/EditorFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using MainSectionLayout = lyrntest::EditorFixture;

juce::Rectangle<int> boxOf (const char* name)
{
    const auto& b = LayoutBoxes::get (name);
    return { b.x, b.y, b.w, b.h };
}

// The panels (the section's own Lyrn2_GUI_Base children) and the controls
// (sliders, buttons and bank selectors, not looking inside them) below the
// section.
void collectPlacedParts (juce::Component& c, bool isSection, std::vector<juce::Component*>& found)
{
    for (auto* child : c.getChildren())
    {
        const bool control = dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::Button*> (child) != nullptr
                          || dynamic_cast<Lyrn2_Bank_Edit_Panel::BankSelector*> (child) != nullptr;

        if (control || (isSection && dynamic_cast<Lyrn2_GUI_Base*> (child) != nullptr))
            found.push_back (child);

        if (! control)
            collectPlacedParts (*child, false, found);
    }
}
} // namespace

TEST_F (MainSectionLayout, EveryPanelAndControlSitsAtItsBoxInTheGui)
{
    auto editor = openEditor();
    auto& gui = guiOf (*editor);
    auto& main = gui.getMainSection();

    auto& v = main.voicePanel;
    auto& l = main.lfoPanel;
    auto& f = main.filterPanel;
    auto& a = main.ampEnvelopePanel;
    auto& e = main.eqPanel;
    auto& p = main.performancePanel;
    auto& c = main.controlPanel;
    auto& be = main.bankEditPanel;
    auto& ph = main.phaserPanel;
    auto& ch = main.chorusPanel;
    auto& en = main.ensemblePanel;
    auto& rv = main.reverbPanel;

    const std::pair<juce::Component*, const char*> rows[] = {
        // The main section's children.
        { &be, "BankEdit" },
        { &v, "Voice" }, { &l, "LFO" }, { &f, "Filter" }, { &a, "AmpEnvelope" }, { &e, "EQ" }, { &p, "Performance" },
        { &c, "Control" }, { &main.keyboardPanel, "Keyboard" },
        { &main.copyButton, "Main.Copy" }, { &main.pasteButton, "Main.Paste" },
        { &main.layerAFXSwitch, "Main.LayerAFX" }, { &main.layerBFXSwitch, "Main.LayerBFX" },
        { &main.widthButton, "Main.Width" }, { &main.widthOffIcon, "Main.WidthOff" }, { &main.widthOnIcon, "Main.WidthOn" },
        { &main.clickCatcher, "Main.ClickCatcher" },
        { &ph, "Phaser" }, { &ch, "Chorus" }, { &en, "Ensemble" }, { &rv, "Reverb" },

        // Bank edit panel.
        { &be.getSoloButton (0), "BankEdit.SoloA" }, { &main.getBankSelector (0), "BankEdit.SelectorA" },
        { &be.getEditButton (0), "BankEdit.EditA" }, { &be.getEditButton (2), "BankEdit.Link" },
        { &be.getEditButton (1), "BankEdit.EditB" }, { &main.getBankSelector (1), "BankEdit.SelectorB" },
        { &be.getSoloButton (1), "BankEdit.SoloB" },

        // Voice panel.
        { &v.tune, "Voice.Tune" }, { &v.level, "Voice.Level" }, { &v.detune, "Voice.Detune" }, { &v.pan, "Voice.Pan" },
        { &v.wowLevel, "Voice.WowLevel" }, { &v.flutterLevel, "Voice.FlutterLevel" }, { &v.wowSpeed, "Voice.WowSpeed" },
        { &v.instability, "Voice.Instability" }, { &v.flutterSpeed, "Voice.FlutterSpeed" },
        // LFO panel.
        { &l.target, "LFO.Target" }, { &l.shape, "LFO.Shape" }, { &l.smooth, "LFO.Smooth" }, { &l.fadeIn, "LFO.FadeIn" },
        { &l.sync, "LFO.Sync" }, { &l.rate, "LFO.Rate" }, { &l.amount, "LFO.Amount" },
        // Filter and amplitude envelope panels.
        { &f.cutoff, "Filter.Cutoff" }, { &f.resonance, "Filter.Resonance" }, { &f.tracking, "Filter.Tracking" },
        { &f.type, "Filter.Type" }, { &f.mode, "Filter.Mode" }, { &f.envelopeAmount, "Filter.EnvelopeAmount" },
        { &f.envelopeAttack, "Filter.EnvelopeAttack" }, { &f.envelopeDecay, "Filter.EnvelopeDecay" },
        { &f.envelopeSustain, "Filter.EnvelopeSustain" }, { &f.envelopeRelease, "Filter.EnvelopeRelease" },
        { &a.attack, "AmpEnvelope.Attack" }, { &a.decay, "AmpEnvelope.Decay" }, { &a.sustain, "AmpEnvelope.Sustain" },
        { &a.release, "AmpEnvelope.Release" },
        // EQ, performance and control panels.
        { &e.lowGain, "EQ.LowGain" }, { &e.lowCrossover, "EQ.LowCrossover" }, { &e.midGain, "EQ.MidGain" },
        { &e.highCrossover, "EQ.HighCrossover" }, { &e.highGain, "EQ.HighGain" },
        { &p.bendRange, "Performance.BendRange" }, { &p.velocityToVolume, "Performance.VelocityToVolume" },
        { &p.velocityToVCF, "Performance.VelocityToVCF" }, { &p.aftertouchToBrake, "Performance.AftertouchToBrake" },
        { &p.aftertouchToVCF, "Performance.AftertouchToVCF" },
        { &c.gain, "Control.MasterGain" }, { &c.balance, "Control.MasterBalance" }, { &c.tune, "Control.MasterTune" },
        // Effect panels.
        { &ph.led, "Phaser.LED" }, { &ph.lockButton, "Phaser.Lock" }, { &ph.overlay, "Phaser.Overlay" },
        { &ph.rate, "Phaser.Rate" }, { &ph.sync, "Phaser.Sync" }, { &ph.depth, "Phaser.Depth" },
        { &ph.centreFreq, "Phaser.CentreFreq" }, { &ph.resonance, "Phaser.Resonance" }, { &ph.mode, "Phaser.Mode" },
        { &ph.mix, "Phaser.Mix" },
        { &ch.led, "Chorus.LED" }, { &ch.lockButton, "Chorus.Lock" }, { &ch.overlay, "Chorus.Overlay" },
        { &ch.rate, "Chorus.Rate" }, { &ch.depth, "Chorus.Depth" }, { &ch.mode, "Chorus.Mode" }, { &ch.mix, "Chorus.Mix" },
        { &en.led, "Ensemble.LED" }, { &en.lockButton, "Ensemble.Lock" }, { &en.overlay, "Ensemble.Overlay" },
        { &en.detune, "Ensemble.Detune" }, { &en.voices, "Ensemble.Voices" }, { &en.mix, "Ensemble.Mix" },
        { &en.tone, "Ensemble.Tone" }, { &en.type, "Ensemble.Type" },
        { &rv.led, "Reverb.LED" }, { &rv.lockButton, "Reverb.Lock" }, { &rv.overlay, "Reverb.Overlay" },
        { &rv.predelay, "Reverb.Predelay" }, { &rv.decay, "Reverb.Decay" }, { &rv.size, "Reverb.Size" },
        { &rv.modFrequency, "Reverb.ModFrequency" }, { &rv.modDepth, "Reverb.ModDepth" }, { &rv.damping, "Reverb.Damping" },
        { &rv.mix, "Reverb.Mix" }, { &rv.preset, "Reverb.Preset" },
    };

    // Shown only while the bank browser is open, while their effect is
    // locked, and (the tone) with the second ensemble engine.
    const std::set<juce::Component*> hidden { &main.clickCatcher, &ph.overlay, &ch.overlay, &en.overlay, &rv.overlay, &en.tone };

    std::set<juce::Component*> named;

    for (const auto& [component, name] : rows)
    {
        SCOPED_TRACE (name);
        named.insert (component);
        EXPECT_EQ (gui.getLocalArea (component->getParentComponent(), component->getBounds()), boxOf (name));
        EXPECT_EQ (component->isVisible(), hidden.count (component) == 0);
    }

    std::vector<juce::Component*> placed;
    collectPlacedParts (main, true, placed);

    for (auto* part : placed)
        EXPECT_EQ (named.count (part), 1u) << "no row for " << typeid (*part).name() << " \"" << part->getName() << "\"";

    // The range component's box is its panel's own, not a place on the
    // background; the slider's row is moved down by a quarter of its height.
    auto& range = main.keyboardRange;
    EXPECT_EQ (range.getParentComponent(), &main.keyboardPanel);
    EXPECT_EQ (range.getBounds(), boxOf ("Keyboard.RangeComponent"));
    auto& slider = range.getSlider();
    EXPECT_EQ (gui.getLocalArea (&range, slider.getBounds()), boxOf ("Keyboard.RangeSlider").translated (0, 2000 / 4));

    // Each layer control is bound: its name is a parameter ID.
    for (auto* k : std::initializer_list<juce::Component*> { &v.tune, &l.rate, &f.cutoff, &a.release, &e.highGain,
                                                              &p.aftertouchToVCF, &c.balance, &main.layerBFXSwitch,
                                                              &main.widthOnIcon, &ph.rate, &ph.sync, &ch.mode, &en.type,
                                                              &rv.mix, &ph.led, &rv.led })
        EXPECT_NE (processor->getValueTreeState().getParameter (k->getName()), nullptr) << k->getName();
}
