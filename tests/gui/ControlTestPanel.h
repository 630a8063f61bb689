/*
 * Builds one of each instrument-window control against a single processor and lays them out in
 * three rows at the sizes their layout boxes give. The processor reference, its parameter state
 * and its per-instance settings are declared before the controls, so they are ready when the
 * constructor's initialiser list hands them on. Some controls take the panel plus either settings
 * and a layer parameter or a parameter ID; the rest are built bare and added in the constructor
 * body. The rows are placed in order through place(), which moves nextY down one row at a time,
 * and the panel's height is taken from nextY only after the last row. The controls are public so
 * tests can reach them; setMidiCCManager can be called once the panel exists to connect the
 * learnable ones.
 */
#pragma once

// One control of each kind of the instrument window, bound to a processor's
// parameters and laid out in rows at their sizes in the instrument GUI, for
// tests of the controls and of what is built on them.

#include "core/LayerParameterIDs.h"
#include "core/Lyrn2AudioProcessor.h"
#include "editor/LayoutBoxes.h"
#include "editor/Lyrn2_MidiMappable_GUI_Base.h"
#include "editor/controls/Bend_Range_Screen.h"
#include "editor/controls/Chorus_Mode_Screen.h"
#include "editor/controls/Ensemble_Type_Slider.h"
#include "editor/controls/Ensemble_Voices_Screen.h"
#include "editor/controls/FX_Knob.h"
#include "editor/controls/FX_State_LED.h"
#include "editor/controls/Filter_Mode_Slider.h"
#include "editor/controls/Filter_Type_Slider.h"
#include "editor/controls/Global_Balance_Horizontal_Slider.h"
#include "editor/controls/Global_Volume_Knob.h"
#include "editor/controls/Global_Width_Button.h"
#include "editor/controls/Global_Width_Off_Icon.h"
#include "editor/controls/Global_Width_On_Icon.h"
#include "editor/controls/LFO_Destination_Screen.h"
#include "editor/controls/LFO_Shape_Slider.h"
#include "editor/controls/Layer_A_FX_Switch.h"
#include "editor/controls/Layer_B_FX_Switch.h"
#include "editor/controls/Layer_Copy_Button.h"
#include "editor/controls/Layer_Edit_Button.h"
#include "editor/controls/Layer_Knob_Big.h"
#include "editor/controls/Layer_Knob_Small.h"
#include "editor/controls/Layer_Paste_Button.h"
#include "editor/controls/Layer_Slider_Horizontal.h"
#include "editor/controls/Layer_Slider_Vertical.h"
#include "editor/controls/Layer_Solo_Button.h"
#include "editor/controls/Layer_Sync_Button.h"
#include "editor/controls/Phaser_Mode_Screen.h"
#include "editor/controls/Phaser_Sync_Button.h"
#include "editor/controls/Reverb_Preset_Display.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lyrntest
{
class ControlTestPanel : public juce::Component
{
public:
    /** Builds every control on the processor's parameters and per-instance
        settings (the asset source in force gives the images). */
    explicit ControlTestPanel (Lyrn2AudioProcessor& p)
        : processor (p),
          tree (p.getValueTreeState()),
          settings (p.getPerInstanceSettings()),
          knobSmall (*this, tree, settings, LayerParam::Tune),
          knobBig (*this, tree, settings, LayerParam::FilterCutoff),
          sliderVertical (*this, tree, settings, LayerParam::FilterEnvelopeAttack),
          sliderHorizontal (*this, tree, settings, LayerParam::Pan),
          lfoShape (*this, tree, settings),
          lfoDestination (*this, tree, settings),
          filterType (*this, tree, settings),
          filterMode (*this, tree, settings),
          bendRange (*this, tree, settings),
          layerSync (*this, tree, settings),
          fxKnob (*this, tree, "PhaserDepth"),
          volume (*this, tree, "MasterGain"),
          balance (*this, tree, "MasterBalance"),
          phaserMode (*this, tree, "PhaserMode"),
          chorusMode (*this, tree, "ChorusMode"),
          ensembleVoices (*this, tree, "EnsembleVoices"),
          layerAFX (*this, tree, "LayerAFXState"),
          layerBFX (*this, tree, "LayerBFXState"),
          phaserSync (*this, tree, "PhaserSync"),
          led (*this, tree, "PhaserState"),
          widthOff (*this, tree, "Width"),
          widthOn (*this, tree, "Width"),
          width (*this, tree, "Width"),
          ensembleType (*this, tree, "EnsembleType"),
          editLink (2),
          soloA (0)
    {
        // Only the controls built without the panel argument are added here; every other control
        // was handed *this in the initialiser list.
        for (auto* c : std::initializer_list<juce::Component*> { &copy, &paste, &editLink, &soloA, &reverbPreset })
            addAndMakeVisible (c);

        // Rows of controls at their boxes' sizes.
        place ({ { &knobSmall, "Voice.Tune" }, { &knobBig, "Filter.Cutoff" }, { &sliderVertical, "Filter.EnvelopeAttack" },
                 { &filterType, "Filter.Type" }, { &filterMode, "Filter.Mode" }, { &fxKnob, "Phaser.Depth" },
                 { &volume, "Control.MasterGain" } });
        // Each place() call is one row. It starts at the left gap, just below the tallest control
        // of the row before it.
        place ({ { &sliderHorizontal, "Voice.Pan" }, { &lfoShape, "LFO.Shape" }, { &lfoDestination, "LFO.Target" },
                 { &bendRange, "Performance.BendRange" }, { &balance, "Control.MasterBalance" } });
        place ({ { &layerSync, "LFO.Sync" }, { &phaserMode, "Phaser.Mode" }, { &chorusMode, "Chorus.Mode" },
                 { &ensembleVoices, "Ensemble.Voices" }, { &reverbPreset, "Reverb.Preset" }, { &layerAFX, "Main.LayerAFX" },
                 { &layerBFX, "Main.LayerBFX" }, { &phaserSync, "Phaser.Sync" }, { &led, "Phaser.LED" },
                 { &widthOff, "Main.WidthOff" }, { &widthOn, "Main.WidthOn" }, { &width, "Main.Width" },
                 { &ensembleType, "Ensemble.Type" }, { &copy, "Main.Copy" }, { &paste, "Main.Paste" },
                 { &editLink, "BankEdit.Link" }, { &soloA, "BankEdit.SoloA" } });
        // The width is fixed whatever the rows need. The height is nextY after the last row,
        // trailing gap included: rows 100, 60 and 40 high give 8 + 108 + 68 + 48 = 232.
        setSize (panelWidth, nextY);
    }

    // Fills the whole panel opaquely, so snapshots never show what lies behind it.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }

    /** Gives every learnable control the manager, as the instrument GUI does. */
    void setMidiCCManager (corvane::MidiCCManager& manager) { Lyrn2_MidiMappable_GUI_Base::connectAll (*this, manager); }

    // These three must stay declared above every control, because members are initialised in
    // declaration order and the controls read tree and settings. tree refers into the processor,
    // so the panel must not outlive it.
    Lyrn2AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    juce::ValueTree settings;

    Lyrn2_GUI_Helpers::Layer_Knob_Small knobSmall;
    Lyrn2_GUI_Helpers::Layer_Knob_Big knobBig;
    Lyrn2_GUI_Helpers::Layer_Slider_Vertical sliderVertical;
    Lyrn2_GUI_Helpers::Layer_Slider_Horizontal sliderHorizontal;
    Lyrn2_GUI_Helpers::LFO_Shape_Slider lfoShape;
    Lyrn2_GUI_Helpers::LFO_Destination_Screen lfoDestination;
    Lyrn2_GUI_Helpers::Filter_Type_Slider filterType;
    Lyrn2_GUI_Helpers::Filter_Mode_Slider filterMode;
    Lyrn2_GUI_Helpers::Bend_Range_Screen bendRange;
    Lyrn2_GUI_Helpers::Layer_Sync_Button layerSync;
    Lyrn2_GUI_Helpers::FX_Knob fxKnob;
    Lyrn2_GUI_Helpers::Global_Volume_Knob volume;
    Lyrn2_GUI_Helpers::Global_Balance_Horizontal_Slider balance;
    Lyrn2_GUI_Helpers::Phaser_Mode_Screen phaserMode;
    Lyrn2_GUI_Helpers::Chorus_Mode_Screen chorusMode;
    Lyrn2_GUI_Helpers::Ensemble_Voices_Screen ensembleVoices;
    Lyrn2_GUI_Helpers::Layer_A_FX_Switch layerAFX;
    Lyrn2_GUI_Helpers::Layer_B_FX_Switch layerBFX;
    Lyrn2_GUI_Helpers::Phaser_Sync_Button phaserSync;
    Lyrn2_GUI_Helpers::FX_State_LED led;
    // widthOff, widthOn and width are all bound to the same "Width" parameter.
    Lyrn2_GUI_Helpers::Global_Width_Off_Icon widthOff;
    Lyrn2_GUI_Helpers::Global_Width_On_Icon widthOn;
    Lyrn2_GUI_Helpers::Global_Width_Button width;
    Lyrn2_GUI_Helpers::Ensemble_Type_Slider ensembleType;
    Lyrn2_GUI_Helpers::Layer_Copy_Button copy;
    Lyrn2_GUI_Helpers::Layer_Paste_Button paste;
    Lyrn2_GUI_Helpers::Layer_Edit_Button editLink;
    Lyrn2_GUI_Helpers::Layer_Solo_Button soloA;
    Lyrn2_GUI_Helpers::Reverb_Preset_Display reverbPreset;

private:
    // gap is the spacing between controls, between rows and at the panel's edges.
    static constexpr int panelWidth = 1400, gap = 8;

    // Pairs a control with the box name that LayoutBoxes::get looks up for its size.
    struct Placed
    {
        juce::Component* control;
        const char* box;
    };

    // Each control's size comes from its box, and x advances by width plus gap. For example, boxes
    // 50 x 40 and 30 x 60 at nextY 8 land at (8, 8) and (66, 8), and nextY becomes 8 + 60 + 8 =
    // 76.
    void place (std::initializer_list<Placed> row)
    {
        int x = gap, rowHeight = 0;

        for (const auto& p : row)
        {
            const auto& b = LayoutBoxes::get (p.box);
            p.control->setBounds (x, nextY, b.w, b.h);
            x += b.w + gap;
            rowHeight = juce::jmax (rowHeight, b.h);
        }

        nextY += rowHeight + gap;
    }

    // Initialised before the constructor body runs, so the first row is placed at y = gap.
    int nextY = gap;
};
} // namespace lyrntest
