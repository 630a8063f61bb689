// Where the background art puts its frames, titles and captions, checked on
// the painter's own layout, in background pixels (2600 wide).

#include "core/Lyrn2AudioProcessor.h"
#include "editor/LayoutBoxes.h"
#include "TestFolders.h"
#include "tools/ArtPainter.h"
#include "tools/ContentGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using content::ArtPainter;

namespace
{
constexpr float firstOpenScale = 1040.0f / (float) LayoutBoxes::backgroundWidth;

bool isPicture (const LayoutBoxes::Box& box)
{
    using Kind = LayoutBoxes::Kind;
    return box.kind != Kind::area && box.kind != Kind::panel && box.kind != Kind::helper && box.kind != Kind::caption;
}

/** The picture boxes whose art the rectangle touches, other than `except`. */
juce::StringArray picturesUnder (juce::Rectangle<float> r, const juce::String& except = {})
{
    juce::StringArray names;

    for (const auto& box : LayoutBoxes::boxes)
        if (isPicture (box) && except != box.name && ArtPainter::getDrawnArea (box.name).intersects (r))
            names.add (box.name);

    return names;
}

// Readable at the first-open width: capitals of 6 px or more, narrowed to no
// less than 0.7 of the face's width (JUCE's default for fitted text), and only
// as far as the letters stay as wide as those of 6 px capitals unnarrowed.
void expectReadableAtFirstOpen (const ArtPainter::TextPlace& place)
{
    const auto capitals = place.capitals.getHeight() * firstOpenScale;
    EXPECT_GE (capitals, 6.0f);
    EXPECT_GE (place.horizontalScale, juce::Font::getDefaultMinimumHorizontalScaleFactor());
    EXPECT_GE (capitals * place.horizontalScale, 6.0f) << "capitals of " << capitals << " px narrowed to " << place.horizontalScale;
}

/** The panel whose box holds the centre of that box, if any. */
const LayoutBoxes::Box* panelHolding (const juce::String& name)
{
    const auto& box = LayoutBoxes::get (name.toStdString());
    const juce::Point<int> centre (box.x + box.w / 2, box.y + box.h / 2);

    for (const auto& panel : LayoutBoxes::boxes)
        if (panel.kind == LayoutBoxes::Kind::panel && juce::Rectangle<int> (panel.x, panel.y, panel.w, panel.h).contains (centre))
            return &panel;

    return nullptr;
}
} // namespace

// Every title is as tall as every other, readable, centred on its panel in
// one band at the top of its frame (the EQ title used to stand aside, in the
// knob row), and clear of every control's art by 5 px, 2 at the first-open
// width. The glyphs' outlines are measured, not their capitals: the tail of
// the EQ's Q met the MID knob's ring at 1040 wide, 2 px off it at 2600.
TEST (ArtPainterLayout, TitlesShareOneHeightCentredInOneBandClearOfTheControls)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const ArtPainter painter;
    const auto titles = painter.getTitlePlaces();
    ASSERT_GE (titles.size(), 11u);

    for (const auto& title : titles)
    {
        SCOPED_TRACE (title.text);
        const auto frame = ArtPainter::getPanelFrame (title.box);
        EXPECT_NEAR (title.capitals.getHeight(), titles.front().capitals.getHeight(), 0.01f);
        expectReadableAtFirstOpen (title);
        EXPECT_TRUE (frame.reduced (12.0f, 0.0f).contains (title.capitals));
        EXPECT_LE (title.capitals.getY() - frame.getY(), 10.0f);
        EXPECT_NEAR (title.capitals.getY() - frame.getY(),
                     titles.front().capitals.getY() - ArtPainter::getPanelFrame (titles.front().box).getY(), 0.01f);
        EXPECT_NEAR (title.capitals.getCentreX(), frame.getCentreX(), 1.0f);
        EXPECT_GE (title.outline.getBottom(), title.capitals.getBottom());
        EXPECT_TRUE (picturesUnder (title.outline.expanded (5.0f)).isEmpty()) << picturesUnder (title.outline.expanded (5.0f)).joinIntoString (", ");
    }
}

// Every word and number on a button or a screen reads at the first-open
// width unnarrowed (LFO SYNC had capitals of 3 px, COPY and PASTE 4;
// "Slapback" on the reverb preset's 73 px was narrowed to 0.87 of its width,
// 2.6 px a letter), in one size in every frame of its picture, and stays
// inside its picture with a margin (Low-Pass filled its screen edge to edge).
TEST (ArtPainterLayout, EveryTextOnAButtonOrScreenIsReadableAtFirstOpen)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;
    Lyrn2AudioProcessor instrument;
    const ArtPainter painter (content::ContentGenerator::makeLabelSource (instrument.getValueTreeState()));
    const auto places = painter.getPictureTextPlaces();
    juce::StringArray pictures;
    std::map<juce::String, float> capitalsOf;

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.box + " " + place.text);
        pictures.addIfNotAlreadyThere (place.box);
        // One size in every frame of a picture, so that a screen's words keep
        // their size as its value steps.
        capitalsOf.emplace (place.box, place.capitals.getHeight());
        EXPECT_NEAR (place.capitals.getHeight(), capitalsOf[place.box], 0.01f);
        const auto* entry = content::ArtManifest::find (place.box);
        ASSERT_NE (entry, nullptr);
        ASSERT_TRUE (entry->box.isNotEmpty()) << "the box it is shown in is unknown";

        // Shown at its own size in its box, scaled with the window.
        const auto& box = LayoutBoxes::get (entry->box.toStdString());
        EXPECT_EQ (box.w, entry->width);
        EXPECT_EQ (box.h, entry->height);
        expectReadableAtFirstOpen (place);
        EXPECT_GE (place.horizontalScale, 0.999f) << "narrowed";
        EXPECT_TRUE (juce::Rectangle<float> ((float) entry->width, (float) entry->height).reduced (5.0f).contains (place.capitals))
            << place.capitals.toString();
    }

    // The texts the issue found too small, and every screen.
    for (const char* picture : { "Layer A/sync.png", "buttons/sync-white.png", "buttons/copy.png", "buttons/paste.png",
                                 "buttons/s-green.png", "buttons/s-red.png", "displays/reverb-preset.png", "Layer B/filter-mode.png",
                                 "Link/filter-type.png", "Offset/lfo-shape.png", "Layer A/lfo-destination.png", "Layer A/bend-range.png",
                                 "displays/phaser-mode.png", "displays/chorus-mode.png", "displays/ensemble-voices.png" })
        EXPECT_TRUE (pictures.contains (picture)) << picture;
}

// Every screen's bezel stands on its own box, where its control lies and
// centres its learn label (the filter's MODE glass stood in TYPE's band, 22 px
// above the middle of its taller control, and the effect screens' glass up to
// 8 px beside theirs, midway between the knobs), clear of every knob's art but
// the one that takes its place; TYPE and MODE, of different heights, end on
// one line. The taller screen of a pair keeps off its panel's title (below):
// it fills its box's width and bottom, and the middle of its box stays within
// a twentieth of its height of the middle of its glass, where the label is.
// A knob's art keeps clear of its panel's frame (the cutoff's ring ran under
// the frame's top edge) and of the Phaser's SYNC button.
TEST (ArtPainterLayout, ScreensStandOnTheirBoxesAndKnobsStayInsideTheirFrames)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EXPECT_FALSE (ArtPainter::getDrawnArea ("Phaser.Sync").intersects (ArtPainter::getDrawnArea ("Phaser.Rate")));

    const auto type = ArtPainter::getDrawnArea ("Filter.Type"), mode = ArtPainter::getDrawnArea ("Filter.Mode");
    EXPECT_NEAR (type.getBottom(), mode.getBottom(), 1.0f);

    const auto area = [] (const LayoutBoxes::Box& b) { return juce::Rectangle<float> ((float) b.x, (float) b.y, (float) b.w, (float) b.h); };
    int screens = 0, lowered = 0;

    for (const auto& box : LayoutBoxes::boxes)
        if (box.kind == LayoutBoxes::Kind::screen)
        {
            SCOPED_TRACE (box.name);
            ++screens;
            const auto own = area (box);
            const auto drawn = ArtPainter::getDrawnArea (box.name);
            const auto partner = ArtPainter::getScreenPartner (box.name);
            EXPECT_NEAR (drawn.getCentreX(), own.getCentreX(), 0.5f);

            if (partner.isNotEmpty() && LayoutBoxes::get (partner.toStdString()).h < box.h)
            {
                ++lowered;
                EXPECT_TRUE (drawn.contains (own.withTop (drawn.getY()))) << drawn.toString();
                EXPECT_LE (std::abs (drawn.getCentreY() - own.getCentreY()), drawn.getHeight() * 0.05f) << drawn.toString();
            }
            else
            {
                EXPECT_TRUE (drawn.contains (own)) << drawn.toString();
                EXPECT_NEAR (drawn.getCentreY(), own.getCentreY(), 0.5f);
            }

            for (const auto& knob : LayoutBoxes::boxes)
                if (knob.kind == LayoutBoxes::Kind::knob && ! own.intersects (area (knob)))
                {
                    EXPECT_FALSE (drawn.intersects (ArtPainter::getDrawnArea (knob.name))) << knob.name;
                }
        }

    EXPECT_GE (screens, 9);
    EXPECT_EQ (lowered, 1);

    for (const auto& box : LayoutBoxes::boxes)
        if (box.kind == LayoutBoxes::Kind::knob)
            if (const auto* panel = panelHolding (box.name))
            {
                EXPECT_TRUE (ArtPainter::getPanelFrame (panel->name).reduced (8.0f).contains (ArtPainter::getDrawnArea (box.name)))
                    << box.name;
            }
}

// The filter's TYPE and MODE screens stand side by side and read as a pair,
// measured on the painter's layout of every frame in every layer folder: one
// text size (MODE's capitals were 10 px at the first-open width against
// TYPE's 8, since MODE's glass fills its taller box), the same number of rows
// at the same heights (154 and 172 against 165 and 180 at 1040 wide), and
// MODE's top, its picture's first painted row and the bezel the background
// draws around it, at least 5 px below the FILTER title's baseline at the
// first-open width (its bezel came up to that baseline, beside the title).
TEST (ArtPainterLayout, TheFilterTypeAndModeScreensReadAsAPair)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lyrntest::TempDataRoot root;
    Lyrn2AudioProcessor instrument;
    const ArtPainter painter (content::ContentGenerator::makeLabelSource (instrument.getValueTreeState()));
    const auto places = painter.getPictureTextPlaces();
    const auto& typeBox = LayoutBoxes::get ("Filter.Type");
    const auto& modeBox = LayoutBoxes::get ("Filter.Mode");
    EXPECT_EQ (ArtPainter::getScreenPartner ("Filter.Mode"), "Filter.Type");
    EXPECT_EQ (ArtPainter::getScreenPartner ("Filter.Type"), "Filter.Mode");

    // In window pixels at the first-open width.
    const auto atFirstOpen = [] (float natural) { return juce::String (natural * firstOpenScale, 1); };

    for (const auto* folder : content::ArtManifest::layerFolders)
    {
        SCOPED_TRACE (folder);
        const auto typeName = juce::String (folder) + "filter-type.png", modeName = juce::String (folder) + "filter-mode.png";
        const auto* typeEntry = content::ArtManifest::find (typeName);
        const auto* modeEntry = content::ArtManifest::find (modeName);
        ASSERT_NE (typeEntry, nullptr);
        ASSERT_NE (modeEntry, nullptr);

        // Each line's capitals in background pixels: every frame is laid out
        // in its picture's first frame, which stands on its box.
        std::vector<juce::Rectangle<float>> typeLines, modeLines;

        for (const auto& place : places)
        {
            if (place.box == typeName)
                typeLines.push_back (place.capitals.translated ((float) typeBox.x, (float) typeBox.y));
            else if (place.box == modeName)
                modeLines.push_back (place.capitals.translated ((float) modeBox.x, (float) modeBox.y));
        }

        // "Filter" over "1", "Low-" over "Pass": two rows in every frame.
        ASSERT_EQ (typeLines.size(), 2u * (size_t) typeEntry->frames);
        ASSERT_EQ (modeLines.size(), 2u * (size_t) modeEntry->frames);

        for (const auto& line : modeLines)
            EXPECT_NEAR (line.getHeight(), typeLines.front().getHeight(), 0.01f)
                << "MODE's capitals " << atFirstOpen (line.getHeight()) << " px at 1040 wide, TYPE's "
                << atFirstOpen (typeLines.front().getHeight());

        for (size_t i = 0; i < modeLines.size(); ++i)
        {
            const auto& type = typeLines[i % 2], & mode = modeLines[i];
            EXPECT_NEAR (mode.getBottom(), type.getBottom(), 0.5f)
                << "row " << (i % 2) << ": MODE's baseline at " << atFirstOpen (mode.getBottom()) << ", TYPE's at "
                << atFirstOpen (type.getBottom()) << " (background pixels at 1040 wide)";
        }

        for (size_t i = 2; i < typeLines.size(); ++i)
            EXPECT_NEAR (typeLines[i].getBottom(), typeLines[i % 2].getBottom(), 0.01f);

        // MODE's top as painted: the first row of its first frame that has a pixel.
        const auto picture = painter.paint (*modeEntry);
        int firstRow = 0;

        while (firstRow < modeBox.h && [&]
               {
                   for (int x = 0; x < picture.getWidth(); ++x)
                       if (picture.getPixelAt (x, firstRow).getAlpha() > 0)
                           return false;
                   return true;
               }())
            ++firstRow;

        const auto titles = painter.getTitlePlaces();
        const auto title = std::find_if (titles.begin(), titles.end(), [] (const auto& t) { return t.box == "Filter"; });
        ASSERT_NE (title, titles.end());
        const auto baseline = title->capitals.getBottom();
        const auto bezelTop = ArtPainter::getDrawnArea ("Filter.Mode").getY();

        for (const auto top : { (float) (modeBox.y + firstRow), bezelTop })
            EXPECT_GE ((top - baseline) * firstOpenScale, 5.0f)
                << "MODE's top at " << top << ", FILTER's baseline at " << baseline << " (background pixels)";

        // Whatever is painted lies within the bezel.
        EXPECT_GE ((float) (modeBox.y + firstRow), bezelTop);
    }
}

// One caption height, readable at the first-open width; each row of controls
// reads on one line (the effect row and the Master panel used to stand on
// three and two); no caption's outline touches a control's art or leaves its
// panel's frame.
TEST (ArtPainterLayout, CaptionsShareOneHeightReadableAtFirstOpenOnOneLinePerRow)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const ArtPainter painter;
    const auto captions = painter.getCaptionPlaces();
    ASSERT_GE (captions.size(), 60u);

    std::map<juce::String, juce::Rectangle<float>> byBox;

    for (const auto& caption : captions)
    {
        SCOPED_TRACE (caption.box + " " + caption.text);
        byBox[caption.box] = caption.capitals;
        EXPECT_NEAR (caption.capitals.getHeight(), captions.front().capitals.getHeight(), 0.01f);
        expectReadableAtFirstOpen (caption);
        // The voices label covers the TONE caption while it shows.
        auto under = picturesUnder (caption.outline, caption.box);
        if (caption.box == "Ensemble.ToneCaption")
            under.removeString ("Gui.VoicesLabel");
        EXPECT_TRUE (under.isEmpty()) << under.joinIntoString (", ");

        if (const auto* panel = panelHolding (caption.box))
        {
            EXPECT_TRUE (ArtPainter::getPanelFrame (panel->name).reduced (4.0f).contains (caption.capitals)) << panel->name;
        }
    }

    const auto& label = LayoutBoxes::get ("Gui.VoicesLabel");
    EXPECT_TRUE (juce::Rectangle<float> ((float) label.x, (float) label.y, (float) label.w, (float) label.h).contains (byBox["Gui.VoicesLabel"]));

    const std::vector<std::vector<const char*>> rows = {
        { "Phaser.Rate", "Phaser.Mode", "Chorus.Mode", "Ensemble.Detune", "Ensemble.ToneCaption", "Gui.VoicesLabel",
          "Ensemble.TypeCaption", "Reverb.Mix", "Reverb.Preset" },
        { "Control.MasterGain", "Control.MasterBalance", "Control.MasterTune" },
        { "Filter.Cutoff", "Filter.Type", "Filter.Mode" },
        { "Voice.Tune", "LFO.Target", "Performance.BendRange" },
    };

    for (const auto& row : rows)
        for (const auto* box : row)
        {
            ASSERT_EQ (byBox.count (box), 1u) << box;
            EXPECT_FLOAT_EQ (byBox[box].getCentreY(), byBox[row.front()].getCentreY()) << box << " beside " << row.front();
        }
}

// Frames end above the panels that start inside them (the effect row
// overlaps the bottom of the panels above it); the locks' shackles stay under
// their panel's frame; the two FX buttons, whose boxes overlap, never draw on
// the same pixel, lit or not.
TEST (ArtPainterLayout, NothingCrossesAnotherPanelsFrame)
{
    juce::ScopedJuceInitialiser_GUI juce;

    for (const auto& a : LayoutBoxes::boxes)
        for (const auto& b : LayoutBoxes::boxes)
            if (&a < &b && a.kind == LayoutBoxes::Kind::panel && b.kind == LayoutBoxes::Kind::panel)
            {
                EXPECT_FALSE (ArtPainter::getPanelFrame (a.name).expanded (1.0f).intersects (ArtPainter::getPanelFrame (b.name)))
                    << a.name << " and " << b.name;
            }

    const ArtPainter painter;

    auto painted = [&] (const char* image)
    {
        const auto* entry = content::ArtManifest::find (image);
        EXPECT_NE (entry, nullptr) << image;
        return entry != nullptr ? painter.paint (*entry) : juce::Image();
    };

    // Rows above the frame's line (and its stroke) are empty in both locks.
    for (const char* lock : { "Lock-open.png", "Lock-closed.png" })
    {
        const auto image = painted (lock);
        const auto& box = LayoutBoxes::get ("Phaser.Lock");
        const auto frameLine = ArtPainter::getPanelFrame ("Phaser").getY() + 2.0f - (float) box.y;

        for (int y = 0; y < (int) std::ceil (frameLine); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << lock << " at " << x << ", " << y;
    }

    const auto& boxA = LayoutBoxes::get ("Main.LayerAFX");
    const auto& boxB = LayoutBoxes::get ("Main.LayerBFX");
    const auto a = painted ("buttons/a-small.png"), b = painted ("buttons/b-small.png");
    const int frames = 4;

    for (int frameA = 0; frameA < frames; ++frameA)
        for (int frameB = 0; frameB < frames; ++frameB)
            for (int y = 0; y < boxA.h; ++y)
                for (int x = boxB.x; x < boxA.getRight(); ++x)
                {
                    const bool inA = a.getPixelAt (x - boxA.x, frameA * boxA.h + y).getAlpha() > 0;
                    const bool inB = b.getPixelAt (x - boxB.x, frameB * boxB.h + y).getAlpha() > 0;
                    ASSERT_FALSE (inA && inB) << "frames " << frameA << " and " << frameB << " at " << x << ", " << y;
                }
}
