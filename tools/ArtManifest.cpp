/*
 * Builds the fixed table of images the editor draws by expanding short rows (name, frame size,
 * frame count, cut, look, tint, text) into ArtManifest::Entry values. Layer rows are emitted once
 * per layer folder, each time with that folder's name prefixed and that folder's tint; plain rows
 * and embedded rows follow with their own tints and places. Afterwards the reverb preset display
 * gets fixed frame labels, and each picture that fills a single layout box gets that box's name.
 * getEntries builds the vector on first use and returns the same one every time after; find and
 * getFrame read from it.
 */
#include "tools/ArtManifest.h"

namespace content
{
// Index f of layerFolders goes with index f of layerTints (makeEntries pairs them), so "Layer A/"
// is drawn in the first tint and "Offset/" in the fourth.
const char* const ArtManifest::layerFolders[numLayerFolders] = { "Layer A/", "Layer B/", "Link/", "Offset/" };

// Layer A, layer B, link, offset: the editor's edit-mode colours.
const juce::Colour ArtManifest::layerTints[numLayerFolders] = {
    juce::Colour (0xffbceacb), juce::Colour (0xffff9497), juce::Colour (0xff94b8ff), juce::Colour (0xffffa500)
};

namespace
{
using Cut = ArtManifest::Cut;
using Look = ArtManifest::Look;
using Place = ArtManifest::Place;

// Named tints for the plain and embedded rows; accent lights the LED and white serves the
// one-colour glyphs that are recoloured later.
const juce::Colour cream (0xfffaebd7), paper (0xffe8e2d8), white (0xffffffff), accent (0xfffe5000);
const juce::Colour soloGreen (0xff62d26f), soloRed (0xffff5b5b);

// One line of the tables below, copied into an Entry by makeEntry; layer rows leave tint empty
// because each layer folder's tint replaces it.
struct Row
{
    // Relative to its folder: a layer row's "sync.png" becomes "Layer A/sync.png", "Layer
    // B/sync.png" and so on, while plain and embedded names are used as they stand.
    const char* name;
    // Size of one frame; the whole strip is width x height * frames, e.g. small-knob.png is 140 x
    // (147 * 127) = 140 x 18669.
    int width, height, frames;
    Cut cut;
    Look look;
    juce::Colour tint;
    // Empty where the frames print no parameter's value text; a non-empty name makes the entry
    // labelled.
    const char* labelParameter;
    const char* text;
};

// Drawn once per layer folder, in that folder's colour (tint left empty here).
// clang-format off
const Row layerRows[] = {
    //  name                     w    h  frames  cut              look               tint  label parameter          text
    { "small-knob.png",        140, 147, 127, Cut::filmStrip, Look::knob,        {}, "",                      "" },
    { "big-knob.png",          214, 214, 127, Cut::filmStrip, Look::knob,        {}, "",                      "" },
    { "slider-vertical.png",    78,  78,   1, Cut::thumb,     Look::fader,       {}, "",                      "vertical" },
    { "slider-horizontal.png",  83,  83,   1, Cut::thumb,     Look::fader,       {}, "",                      "horizontal" },
    { "lfo-shape.png",         262,  75,   5, Cut::filmStrip, Look::display,     {}, "LayerALFOShape",        "" },
    { "lfo-destination.png",   238,  95,   4, Cut::filmStrip, Look::display,     {}, "LayerALFOTarget",       "" },
    { "filter-type.png",        74, 108,   2, Cut::filmStrip, Look::display,     {}, "LayerAFilterType",      "" },
    { "filter-mode.png",        84, 155,   3, Cut::filmStrip, Look::display,     {}, "LayerAFilterMode",      "" },
    { "bend-range.png",        118,  95,  13, Cut::filmStrip, Look::display,     {}, "LayerAPitchBendRange",  "" },
    { "sync.png",               56,  60,   4, Cut::quarters,  Look::toggle,      {}, "",                      "SYNC" },
    { "slider-keyboard.png",    50,  45,   1, Cut::single,    Look::rangeHandle, {}, "",                      "" },
};

// These rows copy ArtManifest::layerTints, which is defined earlier in this file and so is
// initialised before these rows in static initialisation order.
const Row plainRows[] = {
    { "lyrn4-background.png", 2600, 1625,  1, Cut::single,    Look::background,  {},         "",               "" },
    { "voices-label.png",       70,  18,   1, Cut::single,    Look::voicesLabel, cream,      "",               "VOICES" },
    { "knobs/knob-effects.png", 102, 122, 127, Cut::filmStrip, Look::knob,       cream,      "",               "" },
    { "knobs/small-knob-white.png", 140, 147, 127, Cut::filmStrip, Look::knob,   white,      "",               "" },
    { "sliders/slider-balance.png", 83, 83, 1, Cut::thumb,     Look::fader,       white,      "",               "horizontal" },
    { "displays/phaser-mode.png",    73, 86, 2, Cut::filmStrip, Look::display,   cream,      "PhaserMode",     "" },
    { "displays/chorus-mode.png",    73, 86, 4, Cut::filmStrip, Look::display,   cream,      "ChorusMode",     "" },
    { "displays/ensemble-voices.png", 73, 86, 4, Cut::filmStrip, Look::display,  cream,      "EnsembleVoices", "" },
    { "displays/reverb-preset.png",  73, 86, 5, Cut::filmStrip, Look::display,   cream,      "",               "" },
    { "buttons/a-small.png",    62,  63,   4, Cut::quarters,  Look::toggle,      ArtManifest::layerTints[0], "", "A" },
    { "buttons/b-small.png",    62,  63,   4, Cut::quarters,  Look::toggle,      ArtManifest::layerTints[1], "", "B" },
    { "buttons/s-green.png",    62,  63,   4, Cut::quarters,  Look::toggle,      soloGreen,  "",               "S" },
    { "buttons/s-red.png",      62,  63,   4, Cut::quarters,  Look::toggle,      soloRed,    "",               "S" },
    { "buttons/copy.png",       62,  63,   4, Cut::quartersOnFourth, Look::toggle, paper,    "",               "COPY" },
    { "buttons/paste.png",      62,  63,   4, Cut::quartersOnFourth, Look::toggle, paper,    "",               "PASTE" },
    { "buttons/sync-white.png", 56,  60,   4, Cut::quarters,  Look::toggle,      white,      "",               "SYNC" },
    { "buttons/a-big.png",     100, 102,   4, Cut::quarters,  Look::toggle,      ArtManifest::layerTints[0], "", "A" },
    { "buttons/b-big.png",     100, 102,   4, Cut::quarters,  Look::toggle,      ArtManifest::layerTints[1], "", "B" },
    { "buttons/link.png",      100, 102,   4, Cut::quarters,  Look::toggle,      ArtManifest::layerTints[2], "", "LINK" },
    { "led.png",                40,  40,   2, Cut::halves,    Look::led,         accent,     "",               "" },
    { "icon-width-off.png",     34,  64,   2, Cut::halves,    Look::widthIcon,   cream,      "",               "narrow" },
    { "icon-width-on.png",      18,  64,   2, Cut::halves,    Look::widthIcon,   cream,      "",               "wide" },
    { "buttons/width.png",      62,  64,   2, Cut::halves,    Look::lever,       cream,      "",               "" },
    { "buttons/ensemble-type.png", 59, 114, 2, Cut::halves,   Look::lever,       cream,      "",               "" },
    { "Lock-closed.png",        40,  40,   1, Cut::single,    Look::lock,        cream,      "",               "closed" },
    { "Lock-open.png",          40,  40,   1, Cut::single,    Look::lock,        cream,      "",               "open" },
    { "keys/white-key-up.png",  58, 397,   1, Cut::single,    Look::key,         white,      "",               "white up" },
    { "keys/white-key-down.png", 58, 397,  1, Cut::single,    Look::key,         white,      "",               "white down" },
    { "keys/black-key-up.png",  47, 270,   1, Cut::single,    Look::key,         white,      "",               "black up" },
    { "keys/black-key-down.png", 47, 270,  1, Cut::single,    Look::key,         white,      "",               "black down" },
    { "ResizeIcon.png",         40,  40,   1, Cut::single,    Look::resizeIcon,  cream,      "",               "" },
};

// Compiled into the GUI library; one-colour glyphs are drawn white and
// recoloured by the look-and-feels.
const Row embeddedRows[] = {
    { "Kv-logo-white-orange-dot.png", 400, 152, 1, Cut::single, Look::logo,      white,      "",               "white" },
    { "Kv-logo-grey.png",       360,  98,   1, Cut::single,    Look::logo,        juce::Colour (0xff9a9a9a), "", "grey" },
    { "exit_icon.png",           50,  50,   1, Cut::single,    Look::glyph,       white,      "",               "exit" },
    { "heart_icon.png",          50,  50,   1, Cut::single,    Look::glyph,       white,      "",               "heart" },
    { "heart_outline_icon.png",  50,  50,   1, Cut::single,    Look::glyph,       white,      "",               "heart outline" },
    { "sort_icon.png",           50,  50,   1, Cut::single,    Look::glyph,       white,      "",               "sort" },
    { "refresh_icon.PNG",        50,  50,   1, Cut::single,    Look::glyph,       white,      "",               "refresh" },
    { "folder_icon.png",         50,  40,   1, Cut::single,    Look::glyph,       white,      "",               "folder" },
    { "delete_icon.png",         50,  50,   1, Cut::single,    Look::glyph,       white,      "",               "delete" },
    { "plus_icon.PNG",           50,  50,   1, Cut::single,    Look::glyph,       white,      "",               "plus" },
    { "minus_icon.png",          50,  50,   1, Cut::single,    Look::glyph,       white,      "",               "minus" },
    { "letter-a.png",           512, 512,   1, Cut::single,    Look::glyph,       white,      "",               "A" },
    { "letter-b.png",           512, 512,   1, Cut::single,    Look::glyph,       white,      "",               "B" },
};
// clang-format on

ArtManifest::Entry makeEntry (const Row& row, const juce::String& folder, juce::Colour tint, Place place)
{
    // labels and box are left at their defaults here; makeEntries fills them afterwards for the
    // few entries that need them.
    ArtManifest::Entry e;
    // folder is either a layer folder ending in "/" or empty, so the result is the exact path the
    // editor asks for.
    e.name = folder + row.name;
    e.width = row.width;
    e.height = row.height;
    e.frames = row.frames;
    e.cut = row.cut;
    // The tint comes from the caller, not the row: layer rows take the folder's tint, and other
    // rows pass their own.
    e.tint = tint;
    e.place = place;
    e.labelParameter = row.labelParameter;
    e.look = row.look;
    e.text = row.text;
    return e;
}

// Entries come out in a fixed order: 4 folders x 11 layer rows (44), then the 31 plain rows, then
// the 13 embedded rows, 88 in all.
std::vector<ArtManifest::Entry> makeEntries()
{
    std::vector<ArtManifest::Entry> entries;

    // Folder-major order: every layer row in "Layer A/" before any in "Layer B/".
    for (int f = 0; f < ArtManifest::numLayerFolders; ++f)
        for (auto& row : layerRows)
            entries.push_back (makeEntry (row, ArtManifest::layerFolders[f], ArtManifest::layerTints[f], Place::container));

    // Plain rows keep their own tint and go in the container, with no folder prefix.
    for (auto& row : plainRows)
        entries.push_back (makeEntry (row, {}, row.tint, Place::container));

    // Embedded rows are marked Place::embedded, so painters that select by place keep them apart
    // from the container art.
    for (auto& row : embeddedRows)
        entries.push_back (makeEntry (row, {}, row.tint, Place::embedded));

    // The reverb preset display shows the per-instance preset, not a parameter:
    // its frames carry the preset menu's numbers and names, one over the other
    // (the menu's brackets left out: the screen has no room for them).
    for (auto& e : entries)
        if (e.name == "displays/reverb-preset.png")
            e.labels = { "1\nSlapback", "2\nSmall", "3\nMedium", "4\nLarge", "5\nHuge" };

    // The pictures that stand in one box each, at their own size.
    const std::pair<const char*, const char*> boxes[] = {
        { "sync.png", "LFO.Sync" },                 { "buttons/sync-white.png", "Phaser.Sync" },
        { "lfo-shape.png", "LFO.Shape" },           { "lfo-destination.png", "LFO.Target" },
        { "filter-type.png", "Filter.Type" },       { "filter-mode.png", "Filter.Mode" },
        { "bend-range.png", "Performance.BendRange" },
        { "displays/phaser-mode.png", "Phaser.Mode" }, { "displays/chorus-mode.png", "Chorus.Mode" },
        { "displays/ensemble-voices.png", "Ensemble.Voices" }, { "displays/reverb-preset.png", "Reverb.Preset" },
        { "voices-label.png", "Gui.VoicesLabel" },
        { "buttons/a-small.png", "Main.LayerAFX" }, { "buttons/b-small.png", "Main.LayerBFX" },
        { "buttons/s-green.png", "BankEdit.SoloA" }, { "buttons/s-red.png", "BankEdit.SoloB" },
        { "buttons/copy.png", "Main.Copy" },         { "buttons/paste.png", "Main.Paste" },
        { "buttons/a-big.png", "BankEdit.EditA" },   { "buttons/b-big.png", "BankEdit.EditB" },
        { "buttons/link.png", "BankEdit.Link" },     { "buttons/width.png", "Main.Width" },
        { "buttons/ensemble-type.png", "Ensemble.Type" },
        { "icon-width-off.png", "Main.WidthOff" },   { "icon-width-on.png", "Main.WidthOn" },
    };

    // A row matches a box by its exact name or by its name after a folder separator, so "sync.png"
    // gives "LFO.Sync" to all four "…/sync.png" layer entries. The "/" demands a whole file name
    // after a folder rather than any tail of a longer name.
    for (auto& e : entries)
        for (auto& [name, box] : boxes)
            if (e.name == name || e.name.endsWith (juce::String ("/") + name))
                e.box = box;

    return entries;
}
} // namespace

// Shared by every caller; the references and pointers handed out stay valid until the program
// exits, because the vector is never rebuilt.
const std::vector<ArtManifest::Entry>& ArtManifest::getEntries()
{
    // A function-local static is initialised once, on the first call, and that initialisation is
    // thread-safe under C++11.
    static const std::vector<Entry> entries = makeEntries();
    return entries;
}

// Linear search in entry order with String's exact, case-sensitive equality, so "refresh_icon.PNG"
// must be asked for with its capital extension.
const ArtManifest::Entry* ArtManifest::find (const juce::String& name)
{
    for (auto& e : getEntries())
        if (e.name == name)
            return &e;

    // Unknown names give nullptr, not an empty entry; callers must test for it.
    return nullptr;
}

juce::Rectangle<int> ArtManifest::getFrame (const Entry& entry, int k)
{
    // Frames are stacked top to bottom, so frame k starts k frame-heights down: for sync.png (56 x
    // 60), k = 3 gives (0, 180, 56, 60).
    return { 0, k * entry.height, entry.width, entry.height };
}
} // namespace content
