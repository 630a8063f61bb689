#include "tools/ArtPainter.h"

#include "core/TrueTypeTypeface.h"
#include "editor/LayoutBoxes.h"

#include <optional>
#include <string_view>
#include <utility>

namespace content
{
namespace
{
using Entry = ArtManifest::Entry;
using Look = ArtManifest::Look;
using Cut = ArtManifest::Cut;

constexpr float pi = juce::MathConstants<float>::pi;

// Oswald's capitals stand 0.547 of the font's height.
constexpr float capHeightRatio = 0.547f;

// Type sizes, in background pixels (the art is drawn at 2600 wide). Captions are as tall as the smallest
// place one has allows (the voices label, 18 high): capitals of 15 px, 6 px
// at the first-open width of 1040. Titles are a little larger, in the bold face.
constexpr float captionFontHeight = 28.0f, titleFontHeight = 33.0f;

// A panel's title stands this far below the top of its frame.
constexpr float titleTop = 5.0f;

// A screen's bezel reaches this far around its glass.
constexpr float bezelWidth = 6.0f;

// How far below its panel's title's baseline the bezel of the taller screen
// of a pair stays: 5 px at the first-open width.
constexpr float pairedScreenClearance = 13.0f;

// The smallest font a word on a button or a screen takes: the captions'.
constexpr float smallestFontHeight = captionFontHeight;

// How far a line may be narrowed to fit before its font is made smaller.
constexpr float narrowestLine = 0.72f;

// The instrument's palette.
const juce::Colour ink (0xfffaebd7);        // titles and captions
const juce::Colour panelTop (0xff2c2f34), panelBottom (0xff222428);
const juce::Colour panelEdge (0xff41454c), panelShade (0xff111214);
const juce::Colour groundTop (0xff1d1f22), groundBottom (0xff131416);
const juce::Colour glassBottom (0xff0a0b0c);
const juce::Colour capTop (0xff5a5f67), capBottom (0xff2b2e33);
const juce::Colour orange (0xfffe5000);

enum Weight
{
    regular,
    semiBold,
    bold
};

juce::Rectangle<float> toFloat (const LayoutBoxes::Box& b)
{
    return { (float) b.x, (float) b.y, (float) b.w, (float) b.h };
}

// Frame k's area within its strip.
juce::Rectangle<float> frameArea (const Entry& e, int k)
{
    return ArtManifest::getFrame (e, k).toFloat();
}

void fillGradient (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom, float corner)
{
    g.setGradientFill (juce::ColourGradient::vertical (top, r.getY(), bottom, r.getBottom()));
    g.fillRoundedRectangle (r, corner);
}

// Text in the given font, shrunk to fit the box when it is too wide.
void drawFitted (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Font f,
                 juce::Colour colour, int maxLines = 1)
{
    g.setColour (colour);
    g.setFont (f);
    g.drawFittedText (text, box.toNearestInt(), juce::Justification::centred, maxLines, 0.6f);
}

// ---- knobs -------------------------------------------------------------------

// Rows at the foot of a knob box left free for the caption the background prints there.
float knobCaptionBand (float boxHeight)
{
    return (float) juce::roundToInt (boxHeight * 0.19f);
}

// A knob's round, centred on its box as the control centres its learn label
// there, and as large as the box's width allows while its lit arc's glow
// keeps 3 px clear of the caption printed in the bottom band.
struct KnobRound
{
    static constexpr float arcShare = 0.93f, strokeShare = 0.09f;

    juce::Point<float> centre;
    float radius, arcRadius, thickness;

    // How far the lit arc's glow reaches from the centre.
    float reach() const { return arcRadius + (thickness + 3.0f) * 0.5f; }
};

KnobRound knobRound (juce::Rectangle<float> frame)
{
    const auto centre = frame.getCentre();
    const auto captionTop = frame.getBottom() - knobCaptionBand (frame.getHeight()) * 0.5f - captionFontHeight * capHeightRatio * 0.5f;
    // The glow reaches radius * (arcShare + strokeShare / 2) + 1.5 from the centre.
    const auto byCaption = (captionTop - 3.0f - centre.y - 1.5f) / (KnobRound::arcShare + KnobRound::strokeShare * 0.5f);
    const auto radius = juce::jmin (frame.getWidth() * 0.5f * 0.93f - 4.0f, byCaption);
    const auto thickness = juce::jmax (2.0f, radius * KnobRound::strokeShare);
    return { centre, radius, radius * KnobRound::arcShare, thickness };
}

void paintKnob (juce::Graphics& g, juce::Rectangle<float> frame, float position, juce::Colour tint)
{
    const auto round = knobRound (frame);
    const auto centre = round.centre;
    const auto radius = round.radius, arcRadius = round.arcRadius, thickness = round.thickness;
    const auto start = -0.75f * pi, sweep = 1.5f * pi;
    const auto angle = start + sweep * position;

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, start, start + sweep, true);
    g.setColour (juce::Colour (0xff0e0f11));
    g.strokePath (track, juce::PathStrokeType (thickness + 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (tint.withAlpha (0.16f));
    g.strokePath (track, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (position > 0.0f)
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, start, angle, true);
        g.setColour (tint.withAlpha (0.35f));
        g.strokePath (value, juce::PathStrokeType (thickness + 3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (tint);
        g.strokePath (value, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Body: a shadow, a bevelled rim and a darker cap.
    const auto bodyRadius = radius * 0.74f;
    const auto body = juce::Rectangle<float> (bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (body.translated (0.0f, radius * 0.06f).expanded (radius * 0.04f));
    g.setGradientFill (juce::ColourGradient::vertical (capTop, body.getY(), capBottom, body.getBottom()));
    g.fillEllipse (body);
    const auto cap = body.reduced (bodyRadius * 0.12f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff34373d), cap.getY(), juce::Colour (0xff1c1e21), cap.getBottom()));
    g.fillEllipse (cap);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawEllipse (cap.reduced (0.5f), 1.0f);

    // Pointer from the cap's edge inwards, with a lit tip.
    const auto inner = centre.getPointOnCircumference (bodyRadius * 0.35f, angle);
    const auto outer = centre.getPointOnCircumference (bodyRadius * 0.92f, angle);
    g.setColour (juce::Colour (0xffeeeae2));
    g.drawLine ({ inner, outer }, juce::jmax (2.0f, radius * 0.07f));
    g.setColour (tint);
    const auto dot = juce::jmax (2.0f, radius * 0.05f);
    g.fillEllipse (juce::Rectangle<float> (dot * 2.0f, dot * 2.0f).withCentre (outer));
}

// ---- faders --------------------------------------------------------------------

void paintFader (juce::Graphics& g, juce::Rectangle<float> frame, bool vertical, juce::Colour tint)
{
    const auto side = frame.getWidth();
    auto cap = vertical ? frame.withSizeKeepingCentre (side * 0.80f, side * 0.42f)
                        : frame.withSizeKeepingCentre (side * 0.42f, side * 0.80f);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (cap.translated (0.0f, 3.0f).expanded (2.0f), 5.0f);
    fillGradient (g, cap, capTop, capBottom, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (cap.reduced (0.5f), 4.0f, 1.0f);

    // Grip grooves either side of the lit line.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    for (int i = 1; i <= 2; ++i)
    {
        const auto d = (float) i * side * 0.07f;
        if (vertical)
        {
            g.fillRect (cap.getX() + 6.0f, cap.getCentreY() - d - 1.0f, cap.getWidth() - 12.0f, 1.5f);
            g.fillRect (cap.getX() + 6.0f, cap.getCentreY() + d, cap.getWidth() - 12.0f, 1.5f);
        }
        else
        {
            g.fillRect (cap.getCentreX() - d - 1.0f, cap.getY() + 6.0f, 1.5f, cap.getHeight() - 12.0f);
            g.fillRect (cap.getCentreX() + d, cap.getY() + 6.0f, 1.5f, cap.getHeight() - 12.0f);
        }
    }

    g.setColour (tint);
    if (vertical)
        g.fillRect (cap.getX() + 3.0f, cap.getCentreY() - 1.5f, cap.getWidth() - 6.0f, 3.0f);
    else
        g.fillRect (cap.getCentreX() - 1.5f, cap.getY() + 3.0f, 3.0f, cap.getHeight() - 6.0f);
}

// ---- printed text --------------------------------------------------------------

// Lines of text centred in a box, one font for all, each narrowed as far as
// it needs to fit the box's width (the caller chooses a height that fits).
juce::GlyphArrangement layoutLines (const juce::StringArray& lines, juce::Rectangle<float> box, juce::Font f)
{
    juce::GlyphArrangement glyphs;
    const auto lineHeight = f.getHeight();
    auto y = box.getCentreY() - lineHeight * (float) lines.size() * 0.5f;

    for (const auto& line : lines)
    {
        const auto width = f.getStringWidthFloat (line);
        const auto font = width > box.getWidth() ? f.withHorizontalScale (f.getHorizontalScale() * box.getWidth() / width) : f;
        const auto first = glyphs.getNumGlyphs();
        glyphs.addCurtailedLineOfText (font, line, 0.0f, y + font.getAscent(), 1.0e6f, false);
        glyphs.justifyGlyphs (first, glyphs.getNumGlyphs() - first, box.getX(), y, box.getWidth(), lineHeight,
                              juce::Justification::horizontallyCentred);
        y += lineHeight;
    }

    return glyphs;
}

void drawGlyphs (juce::Graphics& g, const juce::GlyphArrangement& glyphs, juce::Colour colour, juce::Point<float> offset = {})
{
    g.setColour (colour);
    glyphs.draw (g, juce::AffineTransform::translation (offset));
}

// One line centred on x with its baseline on y, both at whole pixels, as
// Graphics::drawSingleLineText places it: what is painted is what is measured.
juce::GlyphArrangement centredLine (const juce::String& text, juce::Font f, float centreX, float baseline)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (f, text, (float) juce::roundToInt (centreX), (float) juce::roundToInt (baseline));
    glyphs.moveRangeOfGlyphs (0, -1, -glyphs.getBoundingBox (0, -1, true).getWidth() * 0.5f, 0.0f);
    return glyphs;
}

// The widest of the lines, in units of the font's height.
float widestLine (const juce::StringArray& lines, juce::Font f)
{
    auto widest = 0.0f;
    for (auto& line : lines)
        widest = juce::jmax (widest, f.withHeight (100.0f).getStringWidthFloat (line) / 100.0f);

    return juce::jmax (0.01f, widest);
}

// ---- screens -------------------------------------------------------------------

// Where a screen's glass stands, in background pixels (below, with the
// panels' titles).
juce::Rectangle<float> screenGlass (const LayoutBoxes::Box& box);

// The glass in one frame of a screen's picture: where it stands in its box,
// moved into that frame. A picture that stands in no box of its own fills its
// frame, with the rim.
juce::Rectangle<float> glassArea (const Entry& e, juce::Rectangle<float> frame)
{
    if (e.box.isEmpty())
        return frame.reduced (3.0f);

    const auto& box = LayoutBoxes::get (e.box.toStdString());
    return screenGlass (box).translated (frame.getX() - (float) box.x, frame.getY() - (float) box.y);
}

// A screen's text, as large as the glass allows with a margin all round, no
// larger than the font given: on one line, or broken after its first space
// or hyphen ("Low-" over "Pass") or at a line break of its own, whichever
// lets it be larger; never smaller than a caption where the glass has the
// room, narrowed for that if need be.
struct ScreenText
{
    juce::StringArray lines;
    juce::Rectangle<float> box;
    float height;
};

ScreenText screenText (juce::Rectangle<float> glass, const juce::String& text, juce::Font f, std::optional<float> centreY = {})
{
    // A line too wide for the smallest font between the usual margins takes
    // narrower ones, down to 2 px, before it is narrowed itself ("Slapback"
    // in the reverb preset's 73 px).
    auto textBoxFor = [&] (const juce::StringArray& lines)
    {
        const auto usual = juce::jmax (5.0f, glass.getWidth() * 0.1f);
        const auto needed = std::ceil (widestLine (lines, f) * smallestFontHeight);
        return glass.reduced (juce::jlimit (2.0f, usual, (glass.getWidth() - needed) * 0.5f), glass.getHeight() * 0.08f);
    };

    // At its natural width where that is large enough; narrowed only as far
    // as it takes to keep the smallest font.
    auto heightFor = [&] (const juce::StringArray& lines)
    {
        const auto textBox = textBoxFor (lines);
        const auto largest = juce::jmin (f.getHeight(), textBox.getHeight() * 0.9f / (float) lines.size());
        const auto byWidth = textBox.getWidth() / widestLine (lines, f);
        return juce::jmin (largest, byWidth / narrowestLine, juce::jmax (byWidth, smallestFontHeight));
    };

    std::vector<juce::StringArray> choices;

    if (text.containsChar ('\n'))
    {
        choices.push_back (juce::StringArray::fromLines (text));
    }
    else
    {
        choices.push_back (juce::StringArray (text));
        if (text.containsChar (' '))
            choices.push_back ({ text.upToFirstOccurrenceOf (" ", false, false), text.fromFirstOccurrenceOf (" ", false, false) });
        if (text.containsChar ('-') && ! text.endsWithChar ('-'))
            choices.push_back ({ text.upToFirstOccurrenceOf ("-", true, false), text.fromFirstOccurrenceOf ("-", false, false) });
    }

    // Broken when that is nearly as large: the frames of a strip then break
    // alike ("Low-" over "Pass" beside "High-" over "Pass").
    auto best = choices.front();
    for (auto& lines : choices)
        if (heightFor (lines) >= heightFor (best) * 0.97f)
            best = lines;

    // Its lines centred on the glass, or on the line given (a pair's rows).
    const auto box = textBoxFor (best);
    return { best, centreY.has_value() ? box.withCentre ({ box.getCentreX(), *centreY }) : box, heightFor (best) };
}

juce::GlyphArrangement screenTextLayout (juce::Rectangle<float> glass, const juce::String& text, juce::Font f, std::optional<float> centreY = {})
{
    const auto laid = screenText (glass, text, f, centreY);
    return layoutLines (laid.lines, laid.box, f.withHeight (laid.height));
}

// The sheen over a screen's glass reaches down this far: over its upper 0.45.
float sheenBottomOf (juce::Rectangle<float> glass)
{
    return glass.getY() + glass.getHeight() * 0.45f;
}

void paintScreen (juce::Graphics& g, juce::Rectangle<float> glass, const juce::GlyphArrangement& glyphs, float sheenBottom, juce::Colour tint)
{
    g.setColour (juce::Colour (0xff3a3d43));
    g.fillRoundedRectangle (glass.expanded (2.0f), 6.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff15171a), glass.getY(), glassBottom, glass.getBottom()));
    g.fillRoundedRectangle (glass, 4.5f);

    for (auto offset : { juce::Point<float> (-1.0f, 0.0f), juce::Point<float> (1.0f, 0.0f),
                         juce::Point<float> (0.0f, -1.0f), juce::Point<float> (0.0f, 1.0f) })
        drawGlyphs (g, glyphs, tint.withAlpha (0.22f), offset);

    drawGlyphs (g, glyphs, tint);

    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRoundedRectangle (glass.withBottom (sheenBottom), 4.5f);
}

// ---- buttons -------------------------------------------------------------------

// State of a frame of a button strip: lit, and hovered or pressed.
struct ButtonState
{
    bool on = false, hover = false, pressed = false;
};

ButtonState stateOf (const Entry& e, int k)
{
    switch (e.cut)
    {
        case Cut::halves:           return { k == 1, false, false };
        case Cut::quarters:         return { k == 1 || k == 3, k == 2, k == 3 };
        case Cut::quartersOnFourth: return { k == 1 || k == 3, k == 2, k == 3 };
        default:                    return {};
    }
}

// The layer FX buttons' boxes overlap by 10 px and their bodies, drawn in
// full, nearly touched, their lit glows crossing: each keeps 3 px further from
// the other.
juce::Rectangle<float> toggleArea (const Entry& e, juce::Rectangle<float> frame)
{
    if (e.name == "buttons/a-small.png")
        return frame.withTrimmedRight (3.0f);
    if (e.name == "buttons/b-small.png")
        return frame.withTrimmedLeft (3.0f);

    return frame;
}

juce::Rectangle<float> toggleBody (juce::Rectangle<float> frame)
{
    return frame.reduced (juce::jmax (4.0f, frame.getWidth() * 0.09f));
}

// A button's word or letter: a letter fills half the body; a word is never
// smaller than a caption, narrowed to the body's width where it must be.
juce::GlyphArrangement toggleTextLayout (juce::Rectangle<float> body, const juce::String& text, juce::Font f)
{
    const auto letter = text.length() == 1;
    const auto height = juce::jmax (letter ? 30.0f : smallestFontHeight,
                                    juce::jmin (body.getHeight() * 0.5f, body.getWidth() * (letter ? 0.6f : 0.36f)));
    return layoutLines (juce::StringArray (text), body.reduced (2.0f), f.withHeight (height));
}

void paintToggle (juce::Graphics& g, juce::Rectangle<float> frame, ButtonState s, const juce::String& text,
                  juce::Font f, juce::Colour tint)
{
    const auto body = toggleBody (frame);
    const auto corner = body.getHeight() * 0.16f;

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (body.translated (0.0f, 2.0f).expanded (1.5f), corner);

    if (s.on)
    {
        const auto lit = s.pressed ? tint.darker (0.25f) : tint;
        g.setColour (tint.withAlpha (0.25f));
        g.fillRoundedRectangle (body.expanded (2.5f), corner + 2.0f);
        fillGradient (g, body, lit.brighter (0.15f), lit.darker (0.35f), corner);
    }
    else
    {
        const auto top = s.hover ? juce::Colour (0xff4b4f57) : juce::Colour (0xff3a3d44);
        fillGradient (g, body, top, juce::Colour (0xff1f2125), corner);
    }

    g.setColour (s.on ? juce::Colours::white.withAlpha (0.35f) : juce::Colour (0xff585c64));
    g.drawRoundedRectangle (body.reduced (0.5f), corner, 1.0f);

    if (text.isNotEmpty())
    {
        const auto colour = s.on ? juce::Colour (0xff15171a) : tint.withAlpha (s.hover ? 1.0f : 0.8f);
        drawGlyphs (g, toggleTextLayout (body, text, f), colour);
    }
}

void paintLed (juce::Graphics& g, juce::Rectangle<float> frame, bool on, juce::Colour tint)
{
    const auto lens = frame.reduced (frame.getWidth() * 0.22f);
    g.setColour (juce::Colour (0xff0c0d0e));
    g.fillEllipse (lens.expanded (3.0f));
    g.setColour (juce::Colour (0xff4a4e55));
    g.drawEllipse (lens.expanded (2.5f), 1.0f);

    if (on)
    {
        g.setColour (tint.withAlpha (0.35f));
        g.fillEllipse (lens.expanded (2.0f));
        g.setGradientFill (juce::ColourGradient (tint.brighter (0.6f), lens.getCentreX(), lens.getCentreY() - lens.getHeight() * 0.2f,
                                                 tint.darker (0.3f), lens.getRight(), lens.getBottom(), true));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a2418), lens.getCentreX(), lens.getCentreY() - lens.getHeight() * 0.2f,
                                                 juce::Colour (0xff1c0d09), lens.getRight(), lens.getBottom(), true));
    }

    g.fillEllipse (lens);
    g.setColour (juce::Colours::white.withAlpha (on ? 0.6f : 0.15f));
    g.fillEllipse (lens.withSizeKeepingCentre (lens.getWidth() * 0.35f, lens.getHeight() * 0.22f).translated (0.0f, -lens.getHeight() * 0.22f));
}

// A toggle switch: the lever up when off, down when on.
void paintLever (juce::Graphics& g, juce::Rectangle<float> frame, bool on, juce::Colour tint)
{
    const auto plate = frame.reduced (frame.getWidth() * 0.12f, frame.getHeight() * 0.06f);
    fillGradient (g, plate, juce::Colour (0xff34373d), juce::Colour (0xff1b1d20), plate.getWidth() * 0.18f);
    g.setColour (juce::Colour (0xff585c64));
    g.drawRoundedRectangle (plate.reduced (0.5f), plate.getWidth() * 0.18f, 1.0f);

    const auto slot = plate.withSizeKeepingCentre (plate.getWidth() * 0.22f, plate.getHeight() * 0.72f);
    g.setColour (juce::Colour (0xff08090a));
    g.fillRoundedRectangle (slot, slot.getWidth() * 0.5f);

    // Lit, the slot glows: the state reads at the first-open width too,
    // where the lever is a few pixels tall.
    if (on)
    {
        g.setColour (tint.withAlpha (0.7f));
        g.fillRoundedRectangle (slot.reduced (2.0f), slot.getWidth() * 0.5f - 2.0f);
    }

    // At most half the slot's length, so that a short lever still travels.
    const auto knobSide = juce::jmin (plate.getWidth() * 0.72f, slot.getHeight() * 0.5f);
    const auto knobY = on ? slot.getBottom() - knobSide * 0.5f : slot.getY() + knobSide * 0.5f;
    const auto knob = juce::Rectangle<float> (knobSide, knobSide).withCentre ({ slot.getCentreX(), knobY });
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (knob.translated (0.0f, 2.0f));
    g.setGradientFill (juce::ColourGradient::vertical (capTop.brighter (0.2f), knob.getY(), capBottom, knob.getBottom()));
    g.fillEllipse (knob);
    g.setColour (tint.withAlpha (on ? 1.0f : 0.45f));
    g.fillEllipse (knob.reduced (knobSide * 0.34f));
}

// Drawn in strokes of at least 5 px, 2 px at the first-open width, and
// unlit at half strength, so that both icons read there.
void paintWidthIcon (juce::Graphics& g, juce::Rectangle<float> frame, bool lit, bool wide, juce::Colour tint)
{
    g.setColour (lit ? tint : tint.withAlpha (0.45f));
    const auto c = frame.getCentre();

    if (wide)
    {
        // Outward arrows: the stereo image spread.
        juce::Path p;
        const auto w = frame.getWidth(), h = frame.getHeight() * 0.7f;
        p.addTriangle (c.x, c.y - h * 0.5f, c.x - w * 0.5f, c.y - h * 0.18f, c.x + w * 0.5f, c.y - h * 0.18f);
        p.addTriangle (c.x, c.y + h * 0.5f, c.x - w * 0.5f, c.y + h * 0.18f, c.x + w * 0.5f, c.y + h * 0.18f);
        p.addRectangle (c.x - 3.0f, c.y - h * 0.2f, 6.0f, h * 0.4f);
        g.fillPath (p);
    }
    else
    {
        // One point: the image narrowed to the centre.
        const auto d = frame.getWidth() * 0.72f;
        g.drawEllipse (juce::Rectangle<float> (d, d).withCentre (c).reduced (2.5f), 5.0f);
        g.fillEllipse (juce::Rectangle<float> (d * 0.34f, d * 0.34f).withCentre (c));
    }
}

// A padlock standing on the foot of its frame, the open shackle included
// below the frame's top fifth: the effect panels' frames run through the top
// of their lock boxes.
void paintLock (juce::Graphics& g, juce::Rectangle<float> frame, bool closed, juce::Colour tint)
{
    const auto w = frame.getWidth(), h = frame.getHeight();
    const auto body = juce::Rectangle<float> (w * 0.5f, h * 0.36f)
                          .withCentre ({ frame.getCentreX(), frame.getBottom() - h * 0.05f - h * 0.18f });
    const auto shackleWidth = body.getWidth() * 0.62f;
    const auto lift = closed ? 0.0f : h * 0.08f;
    const auto shift = closed ? 0.0f : body.getWidth() * 0.3f;
    const auto arcY = body.getY() - body.getHeight() * 0.35f - lift;

    juce::Path shackle;
    shackle.startNewSubPath (body.getCentreX() - shackleWidth * 0.5f + shift, body.getY() + 1.0f - lift);
    shackle.lineTo (body.getCentreX() - shackleWidth * 0.5f + shift, arcY);
    shackle.addCentredArc (body.getCentreX() + shift, arcY, shackleWidth * 0.5f, shackleWidth * 0.5f, 0.0f, -0.5f * pi, 0.5f * pi, false);
    shackle.lineTo (body.getCentreX() + shackleWidth * 0.5f + shift, body.getY() + 1.0f);
    g.setColour (tint);
    g.strokePath (shackle, juce::PathStrokeType (w * 0.075f));

    g.fillRoundedRectangle (body, 2.5f);
    g.setColour (juce::Colour (0xff15171a));
    const auto hole = juce::Rectangle<float> (body.getWidth() * 0.16f, body.getHeight() * 0.42f).withCentre (body.getCentre());
    g.fillRoundedRectangle (hole, hole.getWidth() * 0.5f);
}

void paintKey (juce::Graphics& g, juce::Rectangle<float> frame, bool white, bool down)
{
    if (white)
    {
        const auto lip = down ? 8.0f : 16.0f;
        auto key = frame;
        g.setColour (juce::Colour (0xff0a0a0a));
        g.fillRect (key);
        // A dark seam of 3 px between white keys: 1 px at the first-open
        // width, where a 1 px seam fell between pixels and faded.
        key = key.withTrimmedLeft (1.0f).withTrimmedRight (2.0f);
        fillGradient (g, key, down ? juce::Colour (0xffd9d4c9) : juce::Colour (0xfff7f4ee),
                      down ? juce::Colour (0xffcfc9bc) : juce::Colour (0xffe8e3d8), 4.0f);

        // The front edge, and a shadow under the black keys' row when pressed.
        const auto front = key.removeFromBottom (lip);
        fillGradient (g, front, juce::Colour (0xffcdc7ba), juce::Colour (0xff9c968a), 4.0f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (down ? 0.35f : 0.18f), frame.getY(),
                                                           juce::Colours::transparentBlack, frame.getY() + (down ? 40.0f : 18.0f)));
        g.fillRect (frame.withHeight (down ? 40.0f : 18.0f));
    }
    else
    {
        g.setColour (juce::Colour (0xff050505));
        g.fillRoundedRectangle (frame, 3.0f);
        auto top = frame.reduced (frame.getWidth() * 0.12f, 0.0f).withTrimmedBottom (down ? 8.0f : 18.0f);
        fillGradient (g, top, down ? juce::Colour (0xff1f2022) : juce::Colour (0xff3a3b3f),
                      down ? juce::Colour (0xff121314) : juce::Colour (0xff1a1b1d), 3.0f);
        // The key's front slope catches a little light.
        const auto slope = top.withTop (top.getBottom() - top.getHeight() * 0.12f).reduced (1.0f, 0.0f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.0f), slope.getY(),
                                                           juce::Colours::white.withAlpha (down ? 0.05f : 0.12f), slope.getBottom()));
        g.fillRoundedRectangle (slope, 2.0f);
    }
}

void paintRangeHandle (juce::Graphics& g, juce::Rectangle<float> frame, juce::Colour tint)
{
    // A tab with a pointer at its foot, over the key it marks.
    const auto tab = frame.withTrimmedBottom (frame.getHeight() * 0.3f).reduced (3.0f, 2.0f);
    juce::Path p;
    p.addRoundedRectangle (tab, 4.0f);
    p.addTriangle (tab.getCentreX() - tab.getWidth() * 0.22f, tab.getBottom() - 1.0f,
                   tab.getCentreX() + tab.getWidth() * 0.22f, tab.getBottom() - 1.0f,
                   tab.getCentreX(), frame.getBottom() - 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillPath (p, juce::AffineTransform::translation (0.0f, 1.5f));
    g.setGradientFill (juce::ColourGradient::vertical (tint.brighter (0.2f), tab.getY(), tint.darker (0.4f), frame.getBottom()));
    g.fillPath (p);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    for (int i = -1; i <= 1; ++i)
        g.fillRect (tab.getCentreX() + (float) i * 6.0f - 1.0f, tab.getY() + 6.0f, 2.0f, tab.getHeight() - 12.0f);
}

void paintResizeIcon (juce::Graphics& g, juce::Rectangle<float> frame, juce::Colour tint)
{
    g.setColour (tint);
    for (int i = 0; i < 3; ++i)
    {
        const auto d = frame.getWidth() * (0.25f + 0.22f * (float) i);
        g.drawLine (frame.getRight() - 4.0f, frame.getBottom() - 4.0f - d, frame.getRight() - 4.0f - d, frame.getBottom() - 4.0f, 3.0f);
    }
}

// ---- background ----------------------------------------------------------------

// Where a picture box's art actually reaches: a knob's round body and arc (its
// caption band and corners stay empty), a vertical slider's thumb at either
// end of its travel, a screen's bezel; other pictures fill their box.
juce::Rectangle<float> drawnArea (const LayoutBoxes::Box& box)
{
    using Kind = LayoutBoxes::Kind;
    const auto r = toFloat (box);

    switch (box.kind)
    {
        case Kind::knob:
        {
            const auto round = knobRound (r);
            const auto side = round.reach() * 2.0f;
            return juce::Rectangle<float> (side, side).withCentre (round.centre);
        }
        case Kind::slider:
            return box.h > box.w ? r.reduced (0.0f, r.getWidth() * 0.29f - 3.0f) : r;
        case Kind::screen:
            return screenGlass (box).expanded (bezelWidth);
        case Kind::keyboard:
            return r.expanded (12.0f, 16.0f);
        default:
            return r;
    }
}

// A panel's frame: inside its box, and ending above any panel that starts
// within it (the effect row overlaps the bottom of the panels above it), so
// that no frame runs into another.
juce::Rectangle<float> panelFrame (const LayoutBoxes::Box& panel)
{
    auto r = toFloat (panel).reduced (5.0f);

    for (auto& other : LayoutBoxes::boxes)
    {
        const bool overlapsAcross = other.x < panel.getRight() - 5 && other.getRight() > panel.x + 5;

        if (other.kind == LayoutBoxes::Kind::panel && &other != &panel && overlapsAcross && other.y > panel.y && other.y < panel.getBottom())
            r = r.withBottom (juce::jmin (r.getBottom(), (float) other.y - 2.0f));
    }

    return r;
}

// A panel's title: one height in every panel, in the same band at the top
// of its frame, centred on the panel. Returns where its capitals go.
juce::Rectangle<float> titlePlace (const LayoutBoxes::Box& panel, juce::Font titleFont)
{
    const auto frame = panelFrame (panel);
    const auto capHeight = titleFontHeight * capHeightRatio;
    const auto textWidth = titleFont.withHeight (titleFontHeight).getStringWidthFloat (panel.caption);
    const auto centre = (float) juce::roundToInt (frame.getCentreX());
    return { centre - textWidth * 0.5f, frame.getY() + titleTop, textWidth, capHeight };
}

juce::GlyphArrangement titleGlyphs (const LayoutBoxes::Box& panel, juce::Font titleFont)
{
    const auto place = titlePlace (panel, titleFont);
    return centredLine (panel.caption, titleFont.withHeight (titleFontHeight), place.getCentreX(), place.getBottom());
}

// The panel whose box holds the centre of that box, if any.
const LayoutBoxes::Box* panelHolding (const LayoutBoxes::Box& box)
{
    const auto centre = toFloat (box).getCentre();

    for (auto& panel : LayoutBoxes::boxes)
        if (panel.kind == LayoutBoxes::Kind::panel && toFloat (panel).contains (centre))
            return &panel;

    return nullptr;
}

// Screens that stand side by side in one panel, their bottoms on one line,
// and read as a pair: both print in one size, the smaller of the two each
// would take alone, the taller one's rows on the shorter one's rows.
constexpr std::pair<std::string_view, std::string_view> screenPairs[] = { { "Filter.Type", "Filter.Mode" } };

const LayoutBoxes::Box* screenPartner (std::string_view box)
{
    for (const auto& [a, b] : screenPairs)
    {
        if (box == a)
            return &LayoutBoxes::get (b);
        if (box == b)
            return &LayoutBoxes::get (a);
    }

    return nullptr;
}

// A screen's glass: its picture with a narrow rim, on the screen's box as the
// table gives it. The control that shows it lies over that box and centres
// its learn label there: glass moved elsewhere (into a neighbour's band,
// midway between two knobs) left the label beside it.
//
// The taller screen of a pair that rises into its panel's title band (the
// filter's MODE, whose bezel came up to FILTER's baseline, beside it) keeps
// its box's width and bottom, but the top of its bezel stays
// pairedScreenClearance below the title's baseline. No further: its learn
// label, in the middle of its box, would then stand off the middle of its
// glass.
juce::Rectangle<float> screenGlass (const LayoutBoxes::Box& box)
{
    auto glass = toFloat (box).reduced (3.0f);
    const auto* partner = screenPartner (box.name);
    const auto* panel = panelHolding (box);

    if (partner != nullptr && partner->h < box.h && panel != nullptr && *panel->caption != 0)
    {
        const auto titleBaseline = panelFrame (*panel).getY() + titleTop + titleFontHeight * capHeightRatio;
        glass.setTop (juce::jmax (glass.getY(), std::ceil (titleBaseline + pairedScreenClearance + bezelWidth)));
    }

    return glass;
}

void paintPanelTitle (juce::Graphics& g, const LayoutBoxes::Box& panel, juce::Font titleFont)
{
    drawGlyphs (g, titleGlyphs (panel, titleFont), ink.withAlpha (0.88f));
}

void paintPanel (juce::Graphics& g, const LayoutBoxes::Box& box, juce::Font titleFont)
{
    const auto r = panelFrame (box);
    g.setColour (panelShade);
    g.fillRoundedRectangle (r.expanded (2.0f).translated (0.0f, 2.0f), 11.0f);
    fillGradient (g, r, panelTop, panelBottom, 10.0f);
    g.setColour (panelEdge);
    g.drawRoundedRectangle (r.reduced (0.5f), 10.0f, 1.5f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.drawLine (r.getX() + 12.0f, r.getY() + 2.0f, r.getRight() - 12.0f, r.getY() + 2.0f, 1.0f);

    if (*box.caption != 0)
        paintPanelTitle (g, box, titleFont);
}

void paintGroove (juce::Graphics& g, const LayoutBoxes::Box& box)
{
    const bool vertical = box.h > box.w;
    const auto thumb = (float) juce::jmin (box.w, box.h);
    const auto r = toFloat (box);
    const auto slot = vertical ? juce::Rectangle<float> (7.0f, r.getHeight() - thumb + 10.0f).withCentre (r.getCentre())
                               : juce::Rectangle<float> (r.getWidth() - thumb + 10.0f, 7.0f).withCentre (r.getCentre());

    // Scale marks either side of the travel.
    g.setColour (ink.withAlpha (0.28f));
    for (int i = 0; i <= 10; ++i)
    {
        const auto t = (float) i / 10.0f;
        const auto major = i % 5 == 0;
        const auto length = major ? 12.0f : 7.0f;
        if (vertical)
        {
            const auto y = slot.getY() + 5.0f + t * (slot.getHeight() - 10.0f);
            g.fillRect (slot.getX() - 9.0f - length, y - 0.75f, length, 1.5f);
            g.fillRect (slot.getRight() + 9.0f, y - 0.75f, length, 1.5f);
        }
        else
        {
            const auto x = slot.getX() + 5.0f + t * (slot.getWidth() - 10.0f);
            g.fillRect (x - 0.75f, slot.getY() - 9.0f - length, 1.5f, length);
            g.fillRect (x - 0.75f, slot.getBottom() + 9.0f, 1.5f, length);
        }
    }

    g.setColour (juce::Colour (0xff060607));
    g.fillRoundedRectangle (slot, 3.5f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (slot.expanded (1.0f), 4.0f, 1.0f);
}

void paintBezel (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (juce::Colour (0xff0d0e10));
    g.fillRoundedRectangle (r, 8.0f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (r.reduced (0.5f), 8.0f, 1.0f);
}

// A caption the background prints: its text, the centre of its capitals and
// the width it may take.
struct CaptionPlace
{
    const LayoutBoxes::Box* box;
    juce::String text;
    float centreX, line, maxWidth;
};

// Where a box's caption sits by itself (the centre line of its capitals): in a
// knob's bottom band, under a slider or a screen, in a caption box; a caption
// box taller than 60 px holds a faint title instead.
bool naturalCaption (const LayoutBoxes::Box& box, CaptionPlace& place)
{
    using Kind = LayoutBoxes::Kind;
    const auto r = toFloat (box);
    place = { &box, box.caption, r.getCentreX(), 0.0f, r.getWidth() + 20.0f };

    switch (box.kind)
    {
        case Kind::knob:    place.line = r.getBottom() - knobCaptionBand (r.getHeight()) * 0.5f; break;
        case Kind::slider:  place.line = r.getBottom() + 14.0f; break;
        case Kind::screen:
            place.line = r.getBottom() + 16.0f;
            place.maxWidth = r.getWidth() + 30.0f;
            break;
        case Kind::caption: place.line = r.getCentreY(); place.maxWidth = r.getWidth(); break;
        default:            return false;
    }

    return *box.caption != 0 && (box.kind != Kind::caption || r.getHeight() <= 60.0f);
}

// Every control caption, with captions that sit within 24 px of each other
// by themselves (across panels) moved down onto one line: a row of controls
// reads on one line. Down, never up, so no caption moves into its control.
std::vector<CaptionPlace> captionPlaces()
{
    std::vector<CaptionPlace> places;

    for (auto& box : LayoutBoxes::boxes)
        if (CaptionPlace place; naturalCaption (box, place))
            places.push_back (place);

    std::sort (places.begin(), places.end(), [] (const auto& a, const auto& b) { return a.line < b.line; });

    for (size_t first = 0; first < places.size();)
    {
        auto last = first;
        while (last + 1 < places.size() && places[last + 1].line - places[last].line <= 24.0f)
            ++last;

        for (auto i = first; i <= last; ++i)
            places[i].line = places[last].line;

        first = last + 1;
    }

    return places;
}

// One caption: capitals centred on its line, narrowed (never lowered) when
// the text is wider than its place.
juce::GlyphArrangement captionGlyphs (const juce::String& text, float centreX, float line, float maxWidth, juce::Font f)
{
    auto font = f.withHeight (captionFontHeight);
    const auto width = font.getStringWidthFloat (text);
    if (width > maxWidth)
        font = font.withHorizontalScale (maxWidth / width);

    return centredLine (text, font, centreX, line + captionFontHeight * capHeightRatio * 0.5f);
}

void paintCaptionText (juce::Graphics& g, const juce::String& text, float centreX, float line, float maxWidth, juce::Font f)
{
    drawGlyphs (g, captionGlyphs (text, centreX, line, maxWidth, f), ink.withAlpha (0.8f));
}

// The faint product title in a large caption box.
void paintTitleCaption (juce::Graphics& g, const LayoutBoxes::Box& box, juce::Font f)
{
    const auto area = toFloat (box);
    drawFitted (g, box.caption, area, f.withHeight (area.getHeight() * 0.78f), ink.withAlpha (0.3f));
}

void paintKeyBed (juce::Graphics& g, const LayoutBoxes::Box& box)
{
    const auto r = toFloat (box);
    const auto bed = r.expanded (10.0f, 0.0f).withTop (r.getY() - 14.0f).withBottom (r.getBottom() + 10.0f);
    g.setColour (panelShade);
    g.fillRoundedRectangle (bed.expanded (2.0f), 8.0f);
    fillGradient (g, bed, juce::Colour (0xff17181b), juce::Colour (0xff0b0b0c), 7.0f);
    g.setColour (juce::Colour (0xff6e1c1c));
    g.fillRect (r.getX(), r.getY() - 5.0f, r.getWidth(), 5.0f);
}

// The background, drawn from the box table; a caption can be left out.
void paintBackground (juce::Graphics& g, juce::Font titleFont, juce::Font captionFont, const char* captionLeftOut)
{
    using Kind = LayoutBoxes::Kind;
    const juce::Rectangle<float> all (0.0f, 0.0f, (float) LayoutBoxes::backgroundWidth, (float) LayoutBoxes::backgroundHeight);

    g.setGradientFill (juce::ColourGradient::vertical (groundTop, 0.0f, groundBottom, all.getBottom()));
    g.fillRect (all);

    for (auto& box : LayoutBoxes::boxes)
        if (box.kind == Kind::panel)
            paintPanel (g, box, titleFont);

    for (auto& box : LayoutBoxes::boxes)
    {
        if (box.kind == Kind::slider)
            paintGroove (g, box);
        else if (box.kind == Kind::screen)
            paintBezel (g, screenGlass (box).expanded (bezelWidth));
        else if (box.kind == Kind::keyboard)
            paintKeyBed (g, box);
    }

    // The bank selectors fill their boxes flat: both sit in a bed like the
    // screens', whichever layer is edited (only the edited one is outlined).
    for (const auto* name : { "BankEdit.SelectorA", "BankEdit.SelectorB" })
        paintBezel (g, toFloat (LayoutBoxes::get (name)).expanded (4.0f, 6.0f));

    for (auto& place : captionPlaces())
        if (juce::String (place.box->name) != captionLeftOut)
            paintCaptionText (g, place.text, place.centreX, place.line, place.maxWidth, captionFont);

    for (auto& box : LayoutBoxes::boxes)
        if (box.kind == Kind::caption && box.h > 60)
            paintTitleCaption (g, box, captionFont);
}

// ---- embedded glyphs ------------------------------------------------------------

juce::Path heartPath (juce::Rectangle<float> r)
{
    juce::Path p;
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    p.startNewSubPath (x + w * 0.5f, y + h);
    p.cubicTo (x + w * 0.15f, y + h * 0.72f, x, y + h * 0.5f, x, y + h * 0.28f);
    p.cubicTo (x, y + h * 0.08f, x + w * 0.16f, y, x + w * 0.28f, y);
    p.cubicTo (x + w * 0.4f, y, x + w * 0.47f, y + h * 0.08f, x + w * 0.5f, y + h * 0.17f);
    p.cubicTo (x + w * 0.53f, y + h * 0.08f, x + w * 0.6f, y, x + w * 0.72f, y);
    p.cubicTo (x + w * 0.84f, y, x + w, y + h * 0.08f, x + w, y + h * 0.28f);
    p.cubicTo (x + w, y + h * 0.5f, x + w * 0.85f, y + h * 0.72f, x + w * 0.5f, y + h);
    p.closeSubPath();
    return p;
}

void paintGlyph (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& glyph, juce::Font f, juce::Colour c)
{
    const auto s = juce::jmin (r.getWidth(), r.getHeight());
    const auto stroke = juce::PathStrokeType (s * 0.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto box = r.withSizeKeepingCentre (s, s).reduced (s * 0.12f);
    g.setColour (c);

    if (glyph == "exit")
    {
        juce::Path p;
        p.startNewSubPath (box.getTopLeft());
        p.lineTo (box.getBottomRight());
        p.startNewSubPath (box.getTopRight());
        p.lineTo (box.getBottomLeft());
        g.strokePath (p, stroke);
    }
    else if (glyph == "heart")
    {
        g.fillPath (heartPath (box.withSizeKeepingCentre (box.getWidth(), box.getHeight() * 0.9f)));
    }
    else if (glyph == "heart outline")
    {
        g.strokePath (heartPath (box.withSizeKeepingCentre (box.getWidth(), box.getHeight() * 0.9f).reduced (s * 0.04f)),
                      juce::PathStrokeType (s * 0.08f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }
    else if (glyph == "sort")
    {
        for (int i = 0; i < 4; ++i)
            g.fillRoundedRectangle (box.getX(), box.getY() + box.getHeight() * (0.05f + 0.26f * (float) i),
                                    box.getWidth() * (1.0f - 0.22f * (float) i), s * 0.09f, s * 0.04f);
    }
    else if (glyph == "refresh")
    {
        juce::Path arc;
        const auto c0 = box.getCentre();
        const auto rad = box.getWidth() * 0.42f;
        arc.addCentredArc (c0.x, c0.y, rad, rad, 0.0f, 0.35f * pi, 1.85f * pi, true);
        g.strokePath (arc, stroke);
        const auto tip = c0.getPointOnCircumference (rad, 1.85f * pi);
        juce::Path head;
        head.addTriangle (tip.x - s * 0.16f, tip.y - s * 0.02f, tip.x + s * 0.14f, tip.y - s * 0.14f, tip.x + s * 0.06f, tip.y + s * 0.17f);
        g.fillPath (head);
    }
    else if (glyph == "folder")
    {
        const auto f0 = r.reduced (r.getWidth() * 0.06f, r.getHeight() * 0.1f);
        juce::Path p;
        p.addRoundedRectangle (f0.getX(), f0.getY(), f0.getWidth() * 0.42f, f0.getHeight() * 0.3f, 2.5f);
        p.addRoundedRectangle (f0.getX(), f0.getY() + f0.getHeight() * 0.16f, f0.getWidth(), f0.getHeight() * 0.84f, 3.0f);
        g.fillPath (p);
    }
    else if (glyph == "delete")
    {
        const auto lid = box.withHeight (s * 0.1f).withY (box.getY() + s * 0.06f);
        g.fillRoundedRectangle (lid, s * 0.03f);
        g.fillRoundedRectangle (lid.withSizeKeepingCentre (s * 0.26f, s * 0.08f).translated (0.0f, -s * 0.06f), s * 0.03f);
        const auto can = juce::Rectangle<float> (box.getX() + box.getWidth() * 0.12f, lid.getBottom() + s * 0.05f,
                                                 box.getWidth() * 0.76f, box.getBottom() - lid.getBottom() - s * 0.05f);
        juce::Path body;
        body.addRoundedRectangle (can, s * 0.05f);
        for (int i = 0; i < 3; ++i)
            body.addRectangle (can.getX() + can.getWidth() * (0.22f + 0.26f * (float) i), can.getY() + can.getHeight() * 0.16f,
                               s * 0.05f, can.getHeight() * 0.66f);
        body.setUsingNonZeroWinding (false);
        g.fillPath (body);
    }
    else if (glyph == "plus" || glyph == "minus")
    {
        const auto bar = box.withSizeKeepingCentre (box.getWidth(), s * 0.16f);
        g.fillRoundedRectangle (bar, s * 0.05f);
        if (glyph == "plus")
            g.fillRoundedRectangle (box.withSizeKeepingCentre (s * 0.16f, box.getHeight()), s * 0.05f);
    }
    else // a letter in a ring
    {
        g.drawEllipse (box.reduced (s * 0.02f), s * 0.07f);
        drawFitted (g, glyph, box, f.withHeight (box.getHeight() * 0.62f), c);
    }
}

void paintLogo (juce::Graphics& g, juce::Rectangle<float> r, juce::Font f, juce::Colour mark, juce::Colour dot)
{
    // The maker's mark: its name, with a dot after it that sits on the baseline.
    const auto dotSide = r.getHeight() * 0.2f;
    auto glyphs = layoutLines (juce::StringArray ("CORVANE"), r.withTrimmedRight (dotSide * 1.6f), f.withHeight (r.getHeight() * 0.78f));
    drawGlyphs (g, glyphs, mark);

    if (glyphs.getNumGlyphs() == 0)
        return;

    const auto& last = glyphs.getGlyph (glyphs.getNumGlyphs() - 1);
    g.setColour (dot);
    g.fillEllipse (last.getRight() + dotSide * 0.35f, last.getBaselineY() - dotSide, dotSide, dotSide);
}

// ---- screens in their boxes ------------------------------------------------------

// The row of the other screen of a pair, in the same layer folder.
const Entry* partnerEntry (const Entry& e)
{
    const auto* partner = e.box.isNotEmpty() ? screenPartner (e.box.toStdString()) : nullptr;

    if (partner == nullptr)
        return nullptr;

    const auto folder = e.name.upToLastOccurrenceOf ("/", true, false);

    for (auto& other : ArtManifest::getEntries())
        if (other.box == partner->name && other.name.upToLastOccurrenceOf ("/", true, false) == folder)
            return &other;

    return nullptr;
}

// A screen in one frame of its picture: its glass, the line its rows are
// centred on and where the sheen over the glass ends. The rows stand in the
// middle of the glass and the sheen over its upper 0.45; on the taller
// screen of a pair, both where the other's stand, so that one line runs
// through both screens' rows and one through both sheens' edges.
struct ScreenPlace
{
    juce::Rectangle<float> glass;
    std::optional<float> rowsCentre;
    float sheenBottom;
};

ScreenPlace screenPlace (const Entry& e, juce::Rectangle<float> frame)
{
    const auto glass = glassArea (e, frame);
    ScreenPlace place { glass, {}, sheenBottomOf (glass) };

    if (e.box.isNotEmpty())
    {
        const auto& box = LayoutBoxes::get (e.box.toStdString());

        if (const auto* partner = screenPartner (box.name); partner != nullptr && partner->h < box.h)
        {
            const auto other = screenGlass (*partner).translated (0.0f, frame.getY() - (float) box.y);
            place.rowsCentre = other.getCentreY();
            place.sheenBottom = sheenBottomOf (other);
        }
    }

    return place;
}

juce::GlyphArrangement screenGlyphs (const ScreenPlace& place, const juce::String& text, juce::Font f)
{
    return screenTextLayout (place.glass, text, f, place.rowsCentre);
}
} // namespace

// ---- the painter --------------------------------------------------------------

juce::File ArtPainter::getFontPackageFolder()
{
#ifdef LYRN_FONT_PACKAGE_FOLDER
    return juce::File (LYRN_FONT_PACKAGE_FOLDER);
#else
    return {};
#endif
}

ArtPainter::Typefaces ArtPainter::loadTypefaces (const juce::File& folder)
{
    auto load = [&folder] (const char* path) -> juce::Typeface::Ptr
    {
        juce::MemoryBlock data;
        if (folder == juce::File() || ! folder.getChildFile (path).loadFileAsData (data) || data.isEmpty())
            return nullptr;

        // Our own reader, as the editor's: the art prints the same glyphs on every platform.
        return corvane::TrueTypeTypeface::create (data.getData(), data.getSize());
    };

    return { load ("oswald/400Regular/Oswald_400Regular.ttf"),
             load ("oswald/600SemiBold/Oswald_600SemiBold.ttf"),
             load ("oswald/700Bold/Oswald_700Bold.ttf") };
}

ArtPainter::ArtPainter (LabelSource labels, Typefaces typefaces)
    : labelSource (std::move (labels)), faces (std::move (typefaces))
{
}

juce::Font ArtPainter::font (float height, int weight) const
{
    const auto& face = weight == bold ? faces.bold : weight == semiBold ? faces.semiBold : faces.regular;

    if (face != nullptr)
        return juce::Font (face).withHeight (height);

    return juce::Font (height, weight == regular ? juce::Font::plain : juce::Font::bold);
}

// One size for every frame of a strip, the largest that each frame's text
// takes, so that the words keep their size as the value steps ("Low-Pass"
// and "Band-Pass" on the filter's tall MODE screen); one size for both
// screens of a pair, the smaller of their two.
juce::Font ArtPainter::screenFont (const Entry& e) const
{
    const auto own = [this] (const Entry& entry)
    {
        const auto glass = glassArea (entry, frameArea (entry, 0));
        auto f = font ((glass.getHeight() + 6.0f) * 0.42f, regular);

        for (auto& label : getFrameLabels (entry))
            f = f.withHeight (juce::jmin (f.getHeight(), screenText (glass, label, f).height));

        return f;
    };

    auto f = own (e);

    if (const auto* partner = partnerEntry (e))
        f = f.withHeight (juce::jmin (f.getHeight(), own (*partner).getHeight()));

    return f;
}

juce::Font ArtPainter::toggleFont() const
{
    return font (20.0f, semiBold);
}

float ArtPainter::capitalHeight (const juce::Font& f)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (f.withHeight (100.0f), "H", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds().getHeight() * f.getHeight() / 100.0f;
}

juce::StringArray ArtPainter::getFrameLabels (const Entry& e) const
{
    if (! e.labels.isEmpty())
        return e.labels;

    juce::StringArray labels;

    for (int k = 0; k < e.frames && e.labelParameter.isNotEmpty(); ++k)
        labels.add (labelSource != nullptr ? labelSource (e.labelParameter, k) : juce::String());

    return labels;
}

juce::Image ArtPainter::paint (const Entry& e) const
{
    const bool opaque = e.look == Look::background;
    juce::Image image (opaque ? juce::Image::RGB : juce::Image::ARGB, e.width, e.getStripHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto labels = getFrameLabels (e);
    const auto screen = e.look == Look::display ? screenFont (e) : juce::Font();

    for (int k = 0; k < e.frames; ++k)
    {
        const auto frame = frameArea (e, k);
        const auto position = e.frames > 1 ? (float) k / (float) (e.frames - 1) : 0.0f;
        const auto state = stateOf (e, k);
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (frame.toNearestInt());

        switch (e.look)
        {
            case Look::knob:        paintKnob (g, frame, position, e.tint); break;
            case Look::fader:       paintFader (g, frame, e.text == "vertical", e.tint); break;
            case Look::display:
            {
                const auto place = screenPlace (e, frame);
                paintScreen (g, place.glass, screenGlyphs (place, labels[k], screen), place.sheenBottom, e.tint);
                break;
            }
            case Look::toggle:      paintToggle (g, toggleArea (e, frame), state, e.text, toggleFont(), e.tint); break;
            case Look::led:         paintLed (g, frame, state.on, e.tint); break;
            case Look::lever:       paintLever (g, frame, state.on, e.tint); break;
            case Look::widthIcon:   paintWidthIcon (g, frame, (e.text == "wide") == state.on, e.text == "wide", e.tint); break;
            case Look::lock:        paintLock (g, frame, e.text == "closed", e.tint); break;
            case Look::key:         paintKey (g, frame, e.text.startsWith ("white"), e.text.endsWith ("down")); break;
            case Look::rangeHandle: paintRangeHandle (g, frame, e.tint); break;
            case Look::resizeIcon:  paintResizeIcon (g, frame, e.tint); break;
            case Look::background:  paintBackground (g, font (titleFontHeight, semiBold), font (captionFontHeight, regular), ""); break;
            case Look::logo:        paintLogo (g, frame, font (100.0f, semiBold), e.tint, e.text == "white" ? orange : e.tint); break;
            case Look::glyph:       paintGlyph (g, frame, e.text, font (100.0f, bold), e.tint); break;

            case Look::voicesLabel:
            {
                // The background under the label without the caption it covers, then the label.
                static constexpr auto& box = LayoutBoxes::get ("Gui.VoicesLabel");
                g.setOrigin (-box.x, -box.y);
                paintBackground (g, font (titleFontHeight, semiBold), font (captionFontHeight, regular), "Ensemble.ToneCaption");
                g.setOrigin (box.x, box.y);
                paintCaptionText (g, e.text, (float) box.w * 0.5f, (float) box.h * 0.5f, (float) box.w, font (captionFontHeight, regular));
                break;
            }
        }
    }

    return image;
}

juce::String ArtPainter::check (const Entry& e, const juce::Image& image)
{
    if (! image.isValid() || image.getWidth() != e.width || image.getHeight() != e.getStripHeight())
        return e.name + ": painted " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight())
               + ", its row says " + juce::String (e.width) + " x " + juce::String (e.height) + " x " + juce::String (e.frames);

    if (! image.hasAlphaChannel())
        return {};

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int k = 0; k < e.frames; ++k)
    {
        bool drawn = false;

        for (int y = k * e.height; y < (k + 1) * e.height && ! drawn; ++y)
            for (int x = 0; x < e.width && ! drawn; ++x)
                drawn = pixels.getPixelColour (x, y).getAlpha() != 0;

        if (! drawn)
            return e.name + ": frame " + juce::String (k) + " is blank";
    }

    return {};
}

std::vector<ArtPainter::Asset> ArtPainter::paintAll (ArtManifest::Place place, juce::String& error) const
{
    std::vector<Asset> assets;

    for (auto& e : ArtManifest::getEntries())
    {
        if (e.place != place)
            continue;

        auto image = paint (e);
        error = check (e, image);

        if (error.isNotEmpty())
            return {};

        assets.push_back ({ e.name, std::move (image) });
    }

    return assets;
}

std::vector<ArtPainter::TextPlace> ArtPainter::linesOf (const juce::String& box, const juce::GlyphArrangement& glyphs, const juce::Font& face)
{
    // Every glyph of a text is in one face: its capitals stand that face's
    // share of each glyph's font height.
    const auto ratio = capitalHeight (face) / face.getHeight();
    std::vector<TextPlace> lines;
    float lineHeight = 0.0f;

    auto measure = [&]
    {
        auto& line = lines.back();
        const auto own = face.withHeight (lineHeight).getStringWidthFloat (line.text);
        line.horizontalScale = own > 0.0f ? line.capitals.getWidth() / own : 1.0f;
    };

    for (auto& glyph : glyphs)
    {
        if (glyph.isWhitespace())
        {
            if (! lines.empty())
                lines.back().text += " ";
            continue;
        }

        const auto top = glyph.getBaselineY() - ratio * glyph.getBounds().getHeight();
        const juce::Rectangle<float> r (glyph.getLeft(), top, glyph.getRight() - glyph.getLeft(), glyph.getBaselineY() - top);
        juce::Path outline;
        glyph.createPath (outline);

        if (lines.empty() || std::abs (lines.back().capitals.getBottom() - glyph.getBaselineY()) > 0.5f)
        {
            if (! lines.empty())
                measure();

            lines.push_back ({ box, {}, r, outline.getBounds() });
            lineHeight = glyph.getBounds().getHeight();
        }
        else
        {
            lines.back().capitals = lines.back().capitals.getUnion (r);
            lines.back().outline = lines.back().outline.getUnion (outline.getBounds());
        }

        lines.back().text += juce::String::charToString (glyph.getCharacter());
    }

    if (! lines.empty())
        measure();

    return lines;
}

std::vector<ArtPainter::TextPlace> ArtPainter::getTitlePlaces() const
{
    std::vector<TextPlace> places;
    const auto f = font (titleFontHeight, semiBold);

    for (auto& box : LayoutBoxes::boxes)
        if (box.kind == LayoutBoxes::Kind::panel && *box.caption != 0)
            for (auto& line : linesOf (box.name, titleGlyphs (box, f), f))
                places.push_back (line);

    return places;
}

std::vector<ArtPainter::TextPlace> ArtPainter::getCaptionPlaces() const
{
    std::vector<TextPlace> places;
    const auto f = font (captionFontHeight, regular);

    auto add = [&] (const char* box, const juce::String& text, float centreX, float line, float maxWidth)
    {
        for (auto& placed : linesOf (box, captionGlyphs (text, centreX, line, maxWidth, f), f))
            places.push_back (placed);
    };

    for (auto& place : captionPlaces())
        add (place.box->name, place.text, place.centreX, place.line, place.maxWidth);

    static constexpr auto& label = LayoutBoxes::get ("Gui.VoicesLabel");
    const auto area = toFloat (label);
    add (label.name, ArtManifest::find ("voices-label.png")->text, area.getCentreX(), area.getCentreY(), area.getWidth());
    return places;
}

std::vector<ArtPainter::TextPlace> ArtPainter::getPictureTextPlaces() const
{
    std::vector<TextPlace> places;

    auto add = [&places] (const juce::String& image, const juce::GlyphArrangement& glyphs, const juce::Font& face)
    {
        const auto lines = linesOf (image, glyphs, face);
        places.insert (places.end(), lines.begin(), lines.end());
    };

    for (auto& e : ArtManifest::getEntries())
    {
        const auto frame = frameArea (e, 0);

        if (e.look == Look::toggle && e.text.isNotEmpty())
            add (e.name, toggleTextLayout (toggleBody (toggleArea (e, frame)), e.text, toggleFont()), toggleFont());

        if (e.look == Look::display)
        {
            const auto screen = screenFont (e);

            for (auto& label : getFrameLabels (e))
                add (e.name, screenGlyphs (screenPlace (e, frame), label, screen), screen);
        }
    }

    return places;
}

juce::Rectangle<float> ArtPainter::getPanelFrame (const juce::String& panelBox)
{
    for (auto& box : LayoutBoxes::boxes)
        if (panelBox == box.name)
            return panelFrame (box);

    return {};
}

juce::String ArtPainter::getScreenPartner (const juce::String& screenBox)
{
    const auto* partner = screenPartner (screenBox.toStdString());
    return partner != nullptr ? juce::String (partner->name) : juce::String();
}

juce::Rectangle<float> ArtPainter::getDrawnArea (const juce::String& pictureBox)
{
    for (auto& box : LayoutBoxes::boxes)
        if (pictureBox == box.name)
            return drawnArea (box);

    return {};
}

juce::MemoryBlock ArtPainter::encodePng (const juce::Image& image)
{
    juce::MemoryBlock data;
    juce::MemoryOutputStream out (data, false);
    juce::PNGImageFormat().writeImageToStream (image, out);
    out.flush();
    data.setSize (out.getDataSize());
    return data;
}

} // namespace content
