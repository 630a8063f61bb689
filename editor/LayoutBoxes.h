#pragma once

// Where everything of the instrument window sits: one row per box, in pixels
// of the background image (the instrument GUI's own coordinates). The panels
// place their controls from these rows and the art generator draws the
// background from them (panel frames, captions, slider grooves), so a box
// moves in one place only. Plain data: no JUCE, usable at compile time.

#include <cstdlib>
#include <string_view>

namespace LayoutBoxes
{
inline constexpr int backgroundWidth = 2600;
inline constexpr int backgroundHeight = 1625;

enum class Kind
{
    area,     // a whole region (the GUI, a browser's place); nothing is drawn for it
    panel,    // a panel: the background draws its frame and, above its controls, its title
    knob,     // a film-strip knob: its caption sits in the bottom band of the box
    slider,   // a travelling thumb: the background draws its groove, the caption below
    screen,   // a value display: caption below
    button,   // a button or switch; no caption of its own
    label,    // an image label laid over the background
    keyboard, // the on-screen keyboard
    caption,  // text only: the background prints it centred in the box
    helper    // a component box that is no picture position (it may reach past the background)
};

struct Box
{
    const char* name;
    int x, y, w, h;
    Kind kind;
    const char* caption; // printed on the background as the kind says; "" for none

    constexpr int getRight() const noexcept { return x + w; }
    constexpr int getBottom() const noexcept { return y + h; }
};

// clang-format off
inline constexpr Box boxes[] = {
    //  name                          x     y     w     h    kind            caption
    // The instrument GUI.
    { "Gui",                          0,    0,  2600, 1625, Kind::area,     "" },
    { "Gui.Keyboard",               650, 1164,  1724,  397, Kind::keyboard, "" },
    { "Gui.VoicesLabel",           1399, 1014,    70,   18, Kind::label,    "" },
    { "Gui.PatchBrowser",            47,   16,  2506, 1044, Kind::area,     "" },
    { "Gui.BankBrowserA",           160,  169,  1452,  756, Kind::area,     "" }, // its default size
    { "Gui.BankBrowserLimit",       160,  169,  2274, 1228, Kind::area,     "" },

    // The main section's children.
    { "BankEdit",                    53,   53,  2492,  171, Kind::panel,    "" },
    { "Voice",                       53,  224,   506,  637, Kind::panel,    "VOICE" },
    { "LFO",                        559,  224,   336,  637, Kind::panel,    "LFO" },
    { "Filter",                     895,  224,   913,  424, Kind::panel,    "FILTER" },
    { "AmpEnvelope",               1806,  224,   396,  424, Kind::panel,    "AMPLIFIER" },
    { "EQ",                         895,  648,   913,  213, Kind::panel,    "EQ" },
    { "Performance",               2201,  224,   344,  637, Kind::panel,    "PERFORMANCE" },
    { "Main.Copy",                 1919,  689,    62,   63, Kind::button,   "" },
    { "Main.Paste",                2027,  689,    62,   63, Kind::button,   "" },
    { "Main.LayerAFX",               72,  910,    62,   63, Kind::button,   "" },
    { "Main.LayerBFX",              124,  910,    62,   63, Kind::button,   "" },
    { "Main.FXCaption",              72,  880,   114,   26, Kind::caption,  "FX" },
    { "Phaser",                     209,  835,   628,  225, Kind::panel,    "PHASER" },
    { "Chorus",                     836,  835,   435,  225, Kind::panel,    "CHORUS" },
    { "Ensemble",                  1271,  835,   417,  225, Kind::panel,    "ENSEMBLE" },
    { "Reverb",                    1687,  835,   858,  225, Kind::panel,    "REVERB" },
    { "Control",                     53, 1074,   580,  498, Kind::panel,    "MASTER" },
    { "Keyboard",                   550, 1074,  2000,  102, Kind::helper,   "" }, // holds the range bars only
    { "Main.Width",                2428, 1286,    62,   64, Kind::button,   "" },
    { "Main.WidthOff",             2411, 1384,    34,   64, Kind::button,   "" },
    { "Main.WidthOn",              2486, 1384,    18,   64, Kind::button,   "" },
    { "Main.WidthCaption",         2406, 1256,   106,   26, Kind::caption,  "WIDTH" },
    { "Main.ClickCatcher",           80,  224,  2440, 1401, Kind::area,     "" },
    { "Main.LayerCaption",         1919,  660,   170,   24, Kind::caption,  "LAYER" },
    { "Main.Title",                  83, 1120,   520,  150, Kind::caption,  "LYRN IV" },

    // Voice panel.
    { "Voice.Tune",                  69,  262,   140,  147, Kind::knob,     "TUNE" },
    { "Voice.Level",                239,  262,   140,  147, Kind::knob,     "LEVEL" },
    { "Voice.Detune",               407,  262,   140,  147, Kind::knob,     "DETUNE" },
    { "Voice.Pan",                  161,  409,   300,   83, Kind::slider,   "PAN" },
    { "Voice.WowLevel",              69,  508,   140,  147, Kind::knob,     "WOW DEPTH" },
    { "Voice.FlutterLevel",         407,  508,   140,  147, Kind::knob,     "FLUTTER DEPTH" },
    { "Voice.WowSpeed",              69,  666,   140,  147, Kind::knob,     "WOW RATE" },
    { "Voice.Instability",          239,  666,   140,  147, Kind::knob,     "DRIFT" },
    { "Voice.FlutterSpeed",         407,  666,   140,  147, Kind::knob,     "FLUTTER RATE" },

    // LFO panel.
    { "LFO.Target",                 607,  263,   238,   95, Kind::screen,   "DESTINATION" },
    { "LFO.Shape",                  596,  413,   262,   75, Kind::screen,   "SHAPE" },
    { "LFO.Smooth",                 574,  508,   140,  147, Kind::knob,     "SMOOTH" },
    { "LFO.FadeIn",                 745,  508,   140,  147, Kind::knob,     "FADE IN" },
    { "LFO.Sync",                   685,  633,    56,   60, Kind::button,   "" },
    { "LFO.Rate",                   574,  666,   140,  147, Kind::knob,     "RATE" },
    { "LFO.Amount",                 745,  666,   140,  147, Kind::knob,     "DEPTH" },

    // Filter panel.
    { "Filter.Cutoff",              908,  229,   214,  214, Kind::knob,     "CUTOFF" },
    { "Filter.Resonance",           945,  457,   140,  147, Kind::knob,     "RESONANCE" },
    { "Filter.Tracking",           1112,  457,   140,  147, Kind::knob,     "KEY TRACK" },
    { "Filter.Type",               1139,  304,    74,  108, Kind::screen,   "TYPE" },
    { "Filter.Mode",               1218,  258,    84,  155, Kind::screen,   "MODE" },
    { "Filter.EnvelopeAmount",     1293,  250,    78,  352, Kind::slider,   "AMOUNT" },
    { "Filter.EnvelopeAttack",     1397,  250,    78,  352, Kind::slider,   "ATTACK" },
    { "Filter.EnvelopeDecay",      1501,  250,    78,  352, Kind::slider,   "DECAY" },
    { "Filter.EnvelopeSustain",    1605,  250,    78,  352, Kind::slider,   "SUSTAIN" },
    { "Filter.EnvelopeRelease",    1709,  250,    78,  352, Kind::slider,   "RELEASE" },

    // Amplitude envelope panel.
    { "AmpEnvelope.Attack",        1821,  250,    78,  352, Kind::slider,   "ATTACK" },
    { "AmpEnvelope.Decay",         1917,  250,    78,  352, Kind::slider,   "DECAY" },
    { "AmpEnvelope.Sustain",       2013,  250,    78,  352, Kind::slider,   "SUSTAIN" },
    { "AmpEnvelope.Release",       2109,  250,    78,  352, Kind::slider,   "RELEASE" },

    // EQ panel, left to right.
    { "EQ.LowGain",                 945,  666,   140,  147, Kind::knob,     "LOW" },
    { "EQ.LowCrossover",           1112,  666,   140,  147, Kind::knob,     "LOW FREQ" },
    { "EQ.MidGain",                1279,  666,   140,  147, Kind::knob,     "MID" },
    { "EQ.HighCrossover",          1446,  666,   140,  147, Kind::knob,     "HIGH FREQ" },
    { "EQ.HighGain",               1613,  666,   140,  147, Kind::knob,     "HIGH" },

    // Performance panel.
    { "Performance.BendRange",     2314,  263,   118,   95, Kind::screen,   "BEND RANGE" },
    { "Performance.VelocityToVolume", 2217, 457, 140,  147, Kind::knob,     "VEL > LEVEL" },
    { "Performance.VelocityToVCF", 2385,  457,   140,  147, Kind::knob,     "VEL > FILTER" },
    { "Performance.AftertouchToBrake", 2217, 666, 140, 147, Kind::knob,     "AT > LFO" },
    { "Performance.AftertouchToVCF", 2385, 666,  140,  147, Kind::knob,     "AT > FILTER" },

    // Control panel.
    { "Control.MasterGain",          96, 1335,   140,  147, Kind::knob,     "VOLUME" },
    { "Control.MasterBalance",      214, 1352,   280,   83, Kind::slider,   "BALANCE" },
    { "Control.MasterTune",         472, 1335,   140,  147, Kind::knob,     "TUNE" },

    // Keyboard range: the component's box is in the keyboard panel's own
    // coordinates and is clipped by that panel; the slider's box is moved
    // down by a quarter of the component's height before use.
    { "Keyboard.RangeComponent",      0,    0,  2600, 2000, Kind::helper,   "" },
    { "Keyboard.RangeSlider",       650,  585,  1725,   45, Kind::helper,   "" },

    // Effect panels: LED at (panel x + 34 - 19, 855 - 19), lock at
    // (panel right - 34 - 19, 855 - 19); the chorus overlay is 436 wide.
    { "Phaser.LED",                 224,  836,    40,   40, Kind::button,   "" },
    { "Phaser.Lock",                784,  836,    40,   40, Kind::button,   "" },
    { "Phaser.Overlay",             209,  835,   628,  225, Kind::helper,   "" },
    { "Phaser.Rate",                220,  890,   102,  122, Kind::knob,     "RATE" },
    { "Phaser.Sync",                291,  842,    56,   60, Kind::button,   "" },
    { "Phaser.Depth",               325,  890,   102,  122, Kind::knob,     "DEPTH" },
    { "Phaser.CentreFreq",          430,  890,   102,  122, Kind::knob,     "FREQ" },
    { "Phaser.Resonance",           535,  890,   102,  122, Kind::knob,     "RESONANCE" },
    { "Phaser.Mode",                638,  893,    73,   86, Kind::screen,   "STAGES" },
    { "Phaser.Mix",                 725,  890,   102,  122, Kind::knob,     "MIX" },

    { "Chorus.LED",                 851,  836,    40,   40, Kind::button,   "" },
    { "Chorus.Lock",               1218,  836,    40,   40, Kind::button,   "" },
    { "Chorus.Overlay",             836,  835,   436,  225, Kind::helper,   "" },
    { "Chorus.Rate",                850,  890,   102,  122, Kind::knob,     "RATE" },
    { "Chorus.Depth",               955,  890,   102,  122, Kind::knob,     "DEPTH" },
    { "Chorus.Mode",               1061,  893,    73,   86, Kind::screen,   "MODE" },
    { "Chorus.Mix",                1155,  890,   102,  122, Kind::knob,     "MIX" },

    // Voices and Tone share one place; the voices label image covers the
    // "TONE" caption while the voices screen shows.
    { "Ensemble.LED",              1286,  836,    40,   40, Kind::button,   "" },
    { "Ensemble.Lock",             1635,  836,    40,   40, Kind::button,   "" },
    { "Ensemble.Overlay",          1271,  835,   417,  225, Kind::helper,   "" },
    { "Ensemble.Detune",           1286,  890,   102,  122, Kind::knob,     "DETUNE" },
    { "Ensemble.Voices",           1398,  893,    73,   86, Kind::screen,   "" },
    { "Ensemble.Mix",              1491,  890,   102,  122, Kind::knob,     "MIX" },
    { "Ensemble.Tone",             1384,  890,   102,  122, Kind::knob,     "" },
    { "Ensemble.ToneCaption",      1399, 1014,    70,   18, Kind::caption,  "TONE" },
    { "Ensemble.Type",             1609,  883,    59,  114, Kind::button,   "" },
    { "Ensemble.TypeCaption",      1598, 1000,    81,   26, Kind::caption,  "TYPE" },

    { "Reverb.LED",                1702,  836,    40,   40, Kind::button,   "" },
    { "Reverb.Lock",               2492,  836,    40,   40, Kind::button,   "" },
    { "Reverb.Overlay",            1687,  835,   858,  225, Kind::helper,   "" },
    { "Reverb.Predelay",           1702,  890,   102,  122, Kind::knob,     "PRE-DELAY" },
    { "Reverb.Decay",              1807,  890,   102,  122, Kind::knob,     "DECAY" },
    { "Reverb.Size",               1913,  890,   102,  122, Kind::knob,     "SIZE" },
    { "Reverb.ModFrequency",       2019,  890,   102,  122, Kind::knob,     "MOD RATE" },
    { "Reverb.ModDepth",           2124,  890,   102,  122, Kind::knob,     "MOD DEPTH" },
    { "Reverb.Damping",            2229,  890,   102,  122, Kind::knob,     "DAMPING" },
    { "Reverb.Mix",                2334,  890,   102,  122, Kind::knob,     "MIX" },
    { "Reverb.Preset",             2457,  893,    73,   86, Kind::screen,   "PRESET" },

    // Bank edit panel.
    { "BankEdit.SoloA",              96,   93,    62,   63, Kind::button,   "" },
    { "BankEdit.SelectorA",         160,   68,   914,  101, Kind::button,   "" },
    { "BankEdit.EditA",            1079,   74,   100,  102, Kind::button,   "" },
    { "BankEdit.Link",             1247,   74,   100,  102, Kind::button,   "" },
    { "BankEdit.EditB",            1415,   74,   100,  102, Kind::button,   "" },
    { "BankEdit.SelectorB",        1520,   68,   914,  101, Kind::button,   "" },
    { "BankEdit.SoloB",            2436,   93,    62,   63, Kind::button,   "" },
};
// clang-format on

inline constexpr int numBoxes = (int) (sizeof (boxes) / sizeof (boxes[0]));

namespace detail
{
// Not constexpr: reaching it in a constant expression does not compile.
inline void noSuchBox() { std::abort(); }
} // namespace detail

/** The row of that name. Ask for it in a constant expression
    (static constexpr auto& b = get ("Voice.Tune")) and a name that is not in
    the table fails to compile. */
constexpr const Box& get (std::string_view name)
{
    for (const auto& b : boxes)
        if (name == b.name)
            return b;

    detail::noSuchBox();
    return boxes[0];
}
} // namespace LayoutBoxes
