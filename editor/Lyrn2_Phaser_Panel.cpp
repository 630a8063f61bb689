/*
 * Builds the phaser panel. The effect panel base is set up with the "PhaserLock" lock property,
 * the phaser parameter IDs and the "PhaserState" key, and the seven controls are bound by
 * parameter ID. A listener on "PhaserSync" keeps rate.synced current, so the rate knob snaps to
 * its sixteen-entry table only while sync is on.
 */
#include "editor/Lyrn2_Phaser_Panel.h"

#include "core/EffectParameterIDs.h"
#include "editor/SyncedRateIndex.h"

Lyrn2_Phaser_Panel::Lyrn2_Phaser_Panel (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& perInstance,
                                        juce::AudioProcessorEditor& editorToUse, Lyrn2_GUI_Base* parent)
    : Lyrn2_GUI_Base (parameters, perInstance, editorToUse, parent),
      Lyrn2_Effect_Panel_Base (*this, "PhaserLock", makePhaserParameterIDs(), "PhaserState"),
      rate (*this, parameters, "PhaserRate"),
      sync (*this, parameters, "PhaserSync"),
      depth (*this, parameters, "PhaserDepth"),
      centreFreq (*this, parameters, "PhaserCentreFreq"),
      resonance (*this, parameters, "PhaserRes"),
      mode (*this, parameters, "PhaserMode"),
      mix (*this, parameters, "PhaserMix")
{
    // If the tree has no "PhaserSync", no listener is attached, synced stays false and the rate
    // moves freely. Any nonzero value counts as synced.
    if (auto* parameter = parameters.getParameter ("PhaserSync"))
        syncListener.attach (*parameter, [this] (float value) { rate.synced = value != 0.0f; });

    // Called after every control is constructed, so the lock parts are added to a complete panel.
    addLockComponents();
}

Lyrn2_Phaser_Panel::~Lyrn2_Phaser_Panel() = default;

double Lyrn2_Phaser_Panel::PhaserRateKnob::snapValue (double attemptedValue, DragMode)
{
    // Unsynced values pass through unchanged; synced ones are replaced by a table entry.
    return synced ? (double) syncedRate (attemptedValue) : attemptedValue;
}

float Lyrn2_Phaser_Panel::PhaserRateKnob::syncedRate (double attemptedValue) noexcept
{
    // Multiplying 0..1 by 15 spans 0..15, the index range of the sixteen entries, and the table
    // size is passed in so the index stays inside it.
    return syncedRates[(size_t) SyncedRateIndex::of (attemptedValue * 15.0, (int) syncedRates.size())];
}

// The lock LED, lock button and overlay are placed first, then each control in its named box.
void Lyrn2_Phaser_Panel::resized()
{
    layOutLockComponents (LayoutBoxes::get ("Phaser.LED"), LayoutBoxes::get ("Phaser.Lock"),
                          LayoutBoxes::get ("Phaser.Overlay"));
    rate.setBounds (getBoxInGUI (LayoutBoxes::get ("Phaser.Rate")));
    sync.setBounds (getBoxInGUI (LayoutBoxes::get ("Phaser.Sync")));
    depth.setBounds (getBoxInGUI (LayoutBoxes::get ("Phaser.Depth")));
    centreFreq.setBounds (getBoxInGUI (LayoutBoxes::get ("Phaser.CentreFreq")));
    resonance.setBounds (getBoxInGUI (LayoutBoxes::get ("Phaser.Resonance")));
    mode.setBounds (getBoxInGUI (LayoutBoxes::get ("Phaser.Mode")));
    mix.setBounds (getBoxInGUI (LayoutBoxes::get ("Phaser.Mix")));
}
