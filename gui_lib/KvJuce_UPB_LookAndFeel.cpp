/*
 * Styles the browser's JUCE widgets from a replaceable style sheet. The sheet's colours are copied
 * into the JUCE colour table at construction and again whenever the sheet signals a change, while
 * the drawing methods read the sheet's control, accent and background shades directly. The class
 * also supplies its own fonts, graphics context, caret and focus outlines. It draws buttons,
 * knobs, progress bars, alert and notification panels, and several list-row styles, each row
 * alternating two sheet colours by row parity. drawAlertBox draws the arrangement that
 * arrangeAlertMessage returns, so the two share one layout.
 */
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

#include "browser/gui/TextBar.h"
#include "gui_lib/EmbeddedImages.h"
#include "gui_lib/FocusedCaret.h"
#include "gui_lib/Fonts.h"
#include "gui_lib/ScreenGraphicsContext.h"

// A null sheet is replaced by a default UPB_StyleSheet, so styleSheet is never null afterwards.
KvJuce_UPB_LookAndFeel::KvJuce_UPB_LookAndFeel (std::unique_ptr<UPB_StyleSheet> sheet)
    : styleSheet (sheet != nullptr ? std::move (sheet) : std::make_unique<UPB_StyleSheet>())
{
    // The callback captures this; the destructor clears it before the sheet is released.
    styleSheet->onChange = [this] { applyStyleSheetColours(); };
    // The qualified call names this class's version explicitly; during construction a derived
    // override would not be reached anyway.
    KvJuce_UPB_LookAndFeel::applyStyleSheetColours();
}

KvJuce_UPB_LookAndFeel::~KvJuce_UPB_LookAndFeel()
{
    styleSheet->onChange = nullptr;
}

juce::Font KvJuce_UPB_LookAndFeel::getBrowserOswaldFont()
{
    return corvane::gui::Fonts::named ("Oswald", 39.0f * browserFontScale);
}

juce::Typeface::Ptr KvJuce_UPB_LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return corvane::gui::Fonts::getTypefaceForFont (font);
}

// Copies the sheet's four colours into JUCE's colour table, where components that look up colours
// by ID find them. It runs at construction and on each sheet change.
void KvJuce_UPB_LookAndFeel::applyStyleSheetColours()
{
    const auto text = styleSheet->getTextColour();
    const auto accent = styleSheet->getAccentColour();
    const auto background = styleSheet->getBackgroundColour();
    const auto control = styleSheet->getControlColour();
    const juce::Colour clear (0x00ffffff);

    setColour (juce::ListBox::textColourId, text);
    setColour (juce::ListBox::outlineColourId, accent);
    // List boxes get a fully transparent background, so the rows' own fills are what shows.
    setColour (juce::ListBox::backgroundColourId, clear);
    setColour (juce::Label::textColourId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::buttonColourId, background);
    setColour (juce::ScrollBar::thumbColourId, accent);
    setColour (juce::ScrollBar::backgroundColourId, background);
    setColour (juce::ResizableWindow::backgroundColourId, background);
    setColour (juce::TextEditor::backgroundColourId, background.brighter (0.4f));
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::PopupMenu::backgroundColourId, background);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, background.brighter (0.75f));
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::PopupMenu::headerTextColourId, text);
    setColour (juce::Slider::textBoxOutlineColourId, clear);
    setColour (juce::ProgressBar::backgroundColourId, control);
    setColour (juce::ProgressBar::foregroundColourId, accent);
    setColour (juce::CaretComponent::caretColourId, accent);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, background.brighter (0.75f));
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, text);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, text);
}

// Builds a vertical gradient from the control colour at brightness 0.22 at y 0 to the same colour
// 0.4 darker at y height - 2. For height 40, the end stop is at y 38, matching a body fill inset 2
// pixels.
juce::ColourGradient KvJuce_UPB_LookAndFeel::makeBodyGradient (int height) const
{
    const auto control = styleSheet->getControlColour();
    return juce::ColourGradient (control.withBrightness (0.22f), 2.0f, 0.0f,
                                 control.darker (0.4f), 2.0f, (float) ((height - 4) + 2), false);
}

// Three exact ARGB values act as keys for fixed colours or the sheet's accent. Any other overlay
// passes through unchanged. The match compares all 32 bits, so the same RGB with a different alpha
// is not recognised.
juce::Colour KvJuce_UPB_LookAndFeel::resolveOverlayKey (juce::Colour overlay) const
{
    switch (overlay.getARGB())
    {
        case 0xffff0000: return juce::Colour (0xffffffff);
        case 0xff008000: return juce::Colour (0xffcccccc);
        case 0xff0000ff: return styleSheet->getAccentColour();
        default:         return overlay;
    }
}

//==============================================================================
void KvJuce_UPB_LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int, int width, int,
                                            bool, int thumbStart, int thumbSize, bool isMouseOver, bool)
{
    // The thumb is laid out vertically whatever the bar's direction: the
    // browser has vertical bars only.
    auto colour = scrollbar.findColour (juce::ScrollBar::thumbColourId);

    if (isMouseOver)
        colour = colour.brighter (0.25f);

    g.setColour (colour);
    // The thumb is inset one pixel on each side. jmax keeps its width and height at zero or more
    // for bars or thumbs under 2 pixels.
    g.fillRoundedRectangle ((float) x + 1.0f, (float) thumbStart + 1.0f,
                            (float) juce::jmax (0, width - 2), (float) juce::jmax (0, thumbSize - 2), 8.0f);
}

std::unique_ptr<juce::LowLevelGraphicsContext> KvJuce_UPB_LookAndFeel::createGraphicsContext (const juce::Image& imageToRenderOn,
                                                                                       juce::Point<int> origin,
                                                                                       const juce::RectangleList<int>& initialClip)
{
    return std::make_unique<corvane::gui::ScreenGraphicsContext> (imageToRenderOn, origin, initialClip);
}

juce::CaretComponent* KvJuce_UPB_LookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The caller owns the returned caret, since JUCE's createCaretComponent hands back a newly
    // allocated object.
    return new FocusedCaret (keyFocusOwner);
}

std::unique_ptr<juce::FocusOutline> KvJuce_UPB_LookAndFeel::createFocusOutlineForComponent (juce::Component& component)
{
    struct TextBarWindowProperties : juce::FocusOutline::OutlineWindowProperties
    {
        juce::Rectangle<int> getOutlineBounds (juce::Component& c) override { return c.getScreenBounds(); }

        void drawOutline (juce::Graphics& g, int width, int height) override
        {
            g.setColour (juce::Colours::white.darker (0.25f));
            g.drawRoundedRectangle (3.0f, 3.0f, (float) (width - 6), (float) (height - 6), 8.0f, 3.0f);
        }
    };

    struct WindowProperties : juce::FocusOutline::OutlineWindowProperties
    {
        juce::Rectangle<int> getOutlineBounds (juce::Component& c) override { return c.getScreenBounds(); }

        void drawOutline (juce::Graphics& g, int width, int) override
        {
            g.setColour (juce::Colours::white);
            g.drawLine (0.0f, 0.0f, (float) width, 0.0f, 5.0f);
        }
    };

    // Only a component named exactly "textbar" gets the rounded outline inset 3 pixels. Every
    // other component gets a 5-pixel line along the top of its outline window.
    if (component.getName() == "textbar")
        return std::make_unique<juce::FocusOutline> (std::make_unique<TextBarWindowProperties>());

    return std::make_unique<juce::FocusOutline> (std::make_unique<WindowProperties>());
}

void KvJuce_UPB_LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool highlighted, bool down)
{
    const auto control = styleSheet->getControlColour();
    const int w = button.getWidth(), h = button.getHeight();

    // Pressed takes precedence over hovered, and the normal state uses the body gradient. The
    // passed background colour is ignored, so every button takes its shades from the sheet.
    if (down)
        g.setColour (control.withBrightness (0.1f));
    else if (highlighted)
        g.setColour (control.withBrightness (0.3f));
    else
        g.setGradientFill (makeBodyGradient (h));

    // The fill is inset 2 pixels and the accent outline 4 pixels, both with 8-pixel corners. For a
    // 100x40 button, the outline spans 92x32 from (4, 4).
    g.fillRoundedRectangle (2.0f, 2.0f, (float) juce::jmax (0, w - 4), (float) juce::jmax (0, h - 4), 8.0f);
    g.setColour (styleSheet->getAccentColour());
    g.drawRoundedRectangle (4.0f, 4.0f, (float) juce::jmax (0, w - 8), (float) juce::jmax (0, h - 8), 8.0f, 2.0f);
}

juce::Font KvJuce_UPB_LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    auto font = getBrowserOswaldFont();
    // The height is buttonHeight × buttonFontRatio × browserFontScale, which replaces the size
    // that getBrowserOswaldFont set.
    font.setHeight ((float) buttonHeight * buttonFontRatio * browserFontScale);
    return font;
}

void KvJuce_UPB_LookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                                              const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button)
{
    if (image == nullptr || ! image->isValid())
        return;

    // Disabled buttons draw at 30% of the requested opacity.
    if (! button.isEnabled())
        imageOpacity *= 0.3f;

    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image->getBounds().toFloat(),
                                                   juce::Rectangle<int> (imageX, imageY, imageW, imageH).toFloat());

    // A non-opaque overlay lets the image itself show. A non-transparent overlay then fills the
    // image's alpha shape with the resolved colour. As a result, a partly translucent overlay
    // tints over the image, an opaque one replaces it, and a fully transparent one leaves it
    // untouched.
    if (! overlayColour.isOpaque())
    {
        g.setOpacity (imageOpacity);
        g.drawImageTransformed (*image, placement, false);
    }

    if (! overlayColour.isTransparent())
    {
        g.setColour (resolveOverlayKey (overlayColour));
        g.drawImageTransformed (*image, placement, true);
    }
}

void KvJuce_UPB_LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Only TextBar editors get the rounded fill and the placeholder text; other editors fall back
    // to LookAndFeel_V4's background.
    auto* bar = dynamic_cast<TextBar*> (&editor);

    if (bar == nullptr)
    {
        juce::LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
        return;
    }

    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 8.0f);

    // The placeholder is painted as part of the background, at half opacity and inset 5 pixels,
    // and only while the bar is empty.
    if (bar->isEmpty())
    {
        g.setColour (juce::Colour (0x80ffffff));
        g.setFont (editor.getFont());
        g.drawText (bar->getPlaceholderText(), juce::Rectangle<int> (5, 5, width - 10, height - 10),
                    editor.getJustificationType(), true);
    }
}

// Draws nothing, so text editors get no outline from this look.
void KvJuce_UPB_LookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

juce::Font KvJuce_UPB_LookAndFeel::getPopupMenuFont()
{
    return styleSheet->getDefaultFont();
}

juce::Font KvJuce_UPB_LookAndFeel::getLabelFont (juce::Label&)
{
    return styleSheet->getDefaultFont();
}

void KvJuce_UPB_LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                               float, float, juce::Slider& slider)
{
    // A fixed 270-degree sweep, whatever the slider's own angles.
    constexpr float sweepStart = -135.0f, sweep = 270.0f;
    const auto control = styleSheet->getControlColour();
    const auto accent = styleSheet->getAccentColour();
    // The arcs are centred on the given area, with radii 12 pixels inside it. Position 0 maps to
    // -135 degrees, 0.5 to 0 (straight up) and 1 to +135, measured clockwise.
    const float cx = (float) x + (float) width * 0.5f, cy = (float) y + (float) height * 0.5f;
    const float rx = (float) (width / 2 - 12), ry = (float) (height / 2 - 12);
    const float valueAngle = juce::degreesToRadians (position * sweep + sweepStart);
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    juce::Path track;
    track.addCentredArc (cx, cy, rx, ry, 0.0f, juce::degreesToRadians (sweepStart),
                         juce::degreesToRadians (sweepStart + sweep), true);
    g.setColour (control.withBrightness (0.28f));
    g.strokePath (track, stroke);

    juce::Path value;
    value.addCentredArc (cx, cy, rx, ry, 0.0f, juce::degreesToRadians (sweepStart), valueAngle, true);
    g.setColour (accent);
    g.strokePath (value, stroke);

    const int sw = slider.getWidth(), sh = slider.getHeight();
    // The body and cap are placed from the slider's own bounds, inset 20 and 35 pixels. A 100x100
    // slider gets a 60x60 body and a 30x30 cap.
    const juce::Rectangle<float> body (20.0f, 20.0f, (float) juce::jmax (0, sw - 40), (float) juce::jmax (0, sh - 40));
    g.setColour (control.withBrightness (0.18f));
    g.fillEllipse (body);
    g.setColour (juce::Colours::black);
    g.drawEllipse (body, 2.0f);

    const juce::Rectangle<float> cap (35.0f, 35.0f, (float) juce::jmax (0, sw - 70), (float) juce::jmax (0, sh - 70));
    g.setGradientFill (juce::ColourGradient (control.withBrightness (0.28f), 35.0f, 35.0f,
                                             control.withBrightness (0.22f), 35.0f, (float) (sh - 35), false));
    g.fillEllipse (cap);
    g.setColour (juce::Colours::black);
    g.drawEllipse (cap, 2.0f);

    // For width 100, the dot's centre sits 22.5 pixels from the centre, which lies between the
    // cap's radius (15) and the body's radius (30).
    const float distance = (float) width * 0.5f - 27.5f;
    const juce::Point<float> pointer (cx + distance * std::sin (valueAngle), cy - distance * std::cos (valueAngle));
    g.setColour (accent);
    g.fillEllipse (pointer.x - 4.0f, pointer.y - 4.0f, 8.0f, 8.0f);
}

void KvJuce_UPB_LookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                              double progress, const juce::String& text)
{
    // Square bars are left to LookAndFeel_V4, which draws them in its circular style.
    if (width == height)
    {
        juce::LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, text);
        return;
    }

    // The corner radius is half the height, so both ends are fully round.
    const float r = (float) height * 0.5f;
    const juce::Rectangle<float> whole (0.0f, 0.0f, (float) width, (float) height);
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);

    g.setColour (bar.findColour (juce::ProgressBar::backgroundColourId));
    g.fillRoundedRectangle (whole, r);
    g.setColour (foreground);
    g.drawRoundedRectangle (2.0f, 2.0f, (float) (width - 4), (float) (height - 4), r, 2.0f);

    {
        // Values outside 0..1 mean "unknown" to JUCE's bar: drawn empty or full.
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (whole, r);
        g.reduceClipRegion (clip);
        // Clipping to the rounded track keeps a short fill inside it. Progress 0.3 on a 200-pixel
        // bar fills 60 pixels.
        g.fillRoundedRectangle (0.0f, 0.0f, (float) (juce::jlimit (0.0, 1.0, progress) * width), (float) height, r);
    }

    if (text.isNotEmpty())
    {
        auto font = styleSheet->getDefaultFont();
        // The text is 60% of the bar's height, in the sheet's font.
        font.setHeight ((float) height * 0.6f);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, whole, juce::Justification::centred, false);
    }
}

//==============================================================================
void KvJuce_UPB_LookAndFeel::drawMidiNoteSlider (juce::Graphics& g, juce::Slider& slider)
{
    // Uses the same body gradient and accent outline as the buttons, but with a square-cornered
    // fill. The value text sits in the middle half, so for width 200 it spans x 50..150.
    const int w = slider.getWidth(), h = slider.getHeight();

    g.setGradientFill (makeBodyGradient (h));
    g.fillRect (2, 2, w - 4, h - 4);
    g.setColour (styleSheet->getAccentColour());
    g.drawRoundedRectangle (4.0f, 4.0f, (float) juce::jmax (0, w - 8), (float) juce::jmax (0, h - 8), 8.0f, 2.0f);

    g.setColour (juce::Colours::white);
    g.setFont (getBrowserOswaldFont());
    g.drawText (slider.getTextFromValue (slider.getValue()),
                juce::Rectangle<float> ((float) w * 0.25f, 0.0f, (float) w * 0.5f, (float) h),
                juce::Justification::centred, true);
}

namespace
{
void drawUpbLogo (juce::Graphics& g, juce::Rectangle<float> area)
{
    auto logo = corvane::gui::EmbeddedImages::get (KvJuce_UPB_LookAndFeel::logoImageName);

    if (! logo.isValid())
        return;

    // Drawn a tenth of its size (a notification at the first-open width), a
    // single resampling step skips most of its pixels and the mark becomes a
    // smudge: halve it first, each halving averaging its pixels, until one
    // step remains.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto targetWidth = area.getWidth() * scale, targetHeight = area.getHeight() * scale;

    // Example at scale 1: a 1000-pixel-wide logo aimed at a 120-pixel target halves to 500, 250
    // and then 125, and stops because 125 < 240, provided the height allows each step too. The
    // final draw then scales 125 down to 120.
    while (logo.getWidth() >= 4 && logo.getHeight() >= 4
           && (float) logo.getWidth() >= 2.0f * targetWidth && (float) logo.getHeight() >= 2.0f * targetHeight)
        logo = logo.rescaled (logo.getWidth() / 2, logo.getHeight() / 2, juce::Graphics::highResamplingQuality);

    // The saved state restores the previous resampling quality when it leaves scope.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (logo, area, juce::RectanglePlacement::stretchToFit);
}
} // namespace

namespace
{
/** The alert panel inside area: half its size times the browser font scale,
    centred; sizes in double and truncated, as the alert lays out its buttons. */
juce::Rectangle<int> alertPanelIn (juce::Rectangle<int> area)
{
    const double s = browserFontScale;
    const int bw = (int) (area.getWidth() * 0.5 * s);
    const int bh = (int) (area.getHeight() * 0.5 * s);
    // Example: an 800x600 area at scale 1 gives a 400x300 panel offset (200, 150) from the area's
    // origin.
    return { area.getX() + (area.getWidth() - bw) / 2, area.getY() + (area.getHeight() - bh) / 2, bw, bh };
}

/** A part of the panel by fractions, each value truncated. */
juce::Rectangle<int> alertPart (juce::Rectangle<int> box, double fx, double fy, double fw, double fh)
{
    const double bx = box.getX(), by = box.getY(), bw = box.getWidth(), bh = box.getHeight();
    // For a 400x300 panel at the origin, fractions (0.25, 0.05, 0.5, 0.15) give (100, 15, 200,
    // 45).
    return { (int) (bx + bw * fx), (int) (by + bh * fy), (int) (bw * fw), (int) (bh * fh) };
}

juce::String visibleCharacters (const juce::String& text)
{
    juce::String visible;

    // Whitespace is dropped, so the comparison in holdsWholeText ignores spacing and line breaks
    // that fitting may change.
    for (auto c : text)
        if (! juce::CharacterFunctions::isWhitespace (c))
            visible << juce::String::charToString (c);

    return visible;
}

/** Whether the arrangement holds every visible character of text, in order
    (nothing replaced by an ellipsis), inside the rectangle. */
bool holdsWholeText (juce::GlyphArrangement& glyphs, const juce::String& text, juce::Rectangle<int> within)
{
    juce::String shown;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (! glyphs.getGlyph (i).isWhitespace())
            shown << juce::String::charToString (glyphs.getGlyph (i).getCharacter());

    const auto bounds = glyphs.getBoundingBox (0, -1, false);
    // The 0.5-pixel slack lets glyphs lying on the edge count as inside. Text with no visible
    // characters always counts as held.
    return shown == visibleCharacters (text) && (shown.isEmpty() || within.toFloat().expanded (0.5f).contains (bounds));
}

/** The text fitted into preferred as drawFittedText fits it (centred, at
    most six lines, never squeezed) when all of it goes in there; else
    wrapped, centred, across room in the largest font, down to 8 px, with
    which it fits. */
juce::GlyphArrangement arrangeWholeText (const juce::String& text, juce::Font font, juce::Rectangle<int> preferred,
                                         juce::Rectangle<int> room)
{
    juce::GlyphArrangement fitted;
    fitted.addFittedText (font, text, (float) preferred.getX(), (float) preferred.getY(), (float) preferred.getWidth(),
                          (float) preferred.getHeight(), juce::Justification::centred, 6, 1.0f);

    // With an empty room there is no fallback, so the fitted result is returned even if it lost
    // characters.
    if (holdsWholeText (fitted, text, preferred) || room.isEmpty())
        return fitted;

    // The floor is 8 pixels, or the font's own height if that is smaller, so the loop never makes
    // the font larger.
    const float smallest = juce::jmin (8.0f, font.getHeight());

    // Each pass shrinks the height by 10%, clamped at the floor, and returns at the first height
    // whose wrapped block fits the room's height, or at the floor. A 20-pixel font tries 20, 18,
    // 16.2 and so on, reaching 8 after nine steps.
    for (float height = font.getHeight();; height = juce::jmax (smallest, height * 0.9f))
    {
        juce::GlyphArrangement wrapped;
        // The text is laid out at y 0 and moved afterwards, because the final top depends on the
        // measured height.
        wrapped.addJustifiedText (font.withHeight (height), text, (float) room.getX(), 0.0f, (float) room.getWidth(),
                                  juce::Justification::horizontallyCentred);
        const auto bounds = wrapped.getBoundingBox (0, -1, true);

        if (bounds.getHeight() <= (float) room.getHeight() || height <= smallest)
        {
            // Centred in the room; what cannot fit at the smallest size starts at its top.
            const auto top = (float) room.getY() + juce::jmax (0.0f, ((float) room.getHeight() - bounds.getHeight()) * 0.5f);
            wrapped.moveRangeOfGlyphs (0, -1, 0.0f, top - bounds.getY());
            return wrapped;
        }
    }
}
} // namespace

juce::GlyphArrangement KvJuce_UPB_LookAndFeel::arrangeAlertMessage (juce::Rectangle<int> area, const juce::String& message) const
{
    const auto box = alertPanelIn (area);
    // The message font is the sheet's default, 35% larger. The preferred box is the middle 60% of
    // the panel's width between 30% and 65% of its height; the room is 90% of the width between
    // 20% and 77.5% of the height.
    auto font = styleSheet->getDefaultFont();
    font.setHeight (font.getHeight() * 1.35f);
    // The room under the title, above the buttons, inside the outline.
    return arrangeWholeText (message, font, alertPart (box, 0.2, 0.3, 0.6, 0.35), alertPart (box, 0.05, 0.2, 0.9, 0.575));
}

void KvJuce_UPB_LookAndFeel::drawAlertBox (juce::Graphics& g, juce::Rectangle<int> area, juce::String title, juce::String message)
{
    const auto box = alertPanelIn (area);
    const double bx = box.getX(), by = box.getY(), bh = box.getHeight();

    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (box);
    // The logo box starts 15 pixels in from the corner and measures 0.625 by 0.25 of the panel's
    // height: 187.5x75 for a 300-pixel-high panel. The outline is drawn after the logo, so the
    // logo cannot cover it.
    drawUpbLogo (g, { (float) bx + 15.0f, (float) by + 15.0f, (float) bh * 0.625f, (float) bh * 0.25f });
    g.setColour (styleSheet->getAccentColour());
    g.drawRect (box, 2);

    g.setColour (juce::Colours::white);
    auto titleFont = getBrowserOswaldFont();
    titleFont.setHeight (titleFont.getHeight() * 1.35f);
    g.setFont (titleFont);
    // The title is limited to one line in the top band; drawFittedText squeezes or truncates a
    // long title rather than wrapping it.
    g.drawFittedText (title, alertPart (box, 0.25, 0.05, 0.5, 0.15), juce::Justification::centred, 1);

    // Passes area, not box, because arrangeAlertMessage derives the same panel from it.
    arrangeAlertMessage (area, message).draw (g);
}

void KvJuce_UPB_LookAndFeel::drawNotificationBox (juce::Graphics& g, juce::Rectangle<int> area, juce::String, juce::String message)
{
    // The notification fills the whole area less 20 pixels, not the scaled half-size panel, and
    // its title is ignored.
    const auto box = area.reduced (20);

    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRect (box);
    g.setColour (styleSheet->getAccentColour());
    g.drawRect (box, 2);
    drawUpbLogo (g, { (float) box.getX() + 15.0f, (float) box.getY() + 15.0f, (float) box.getHeight() * 0.375f, (float) box.getHeight() * 0.15f });

    auto font = styleSheet->getDefaultFont();
    font.setHeight (font.getHeight() * 1.35f);
    g.setColour (juce::Colours::white);
    // The same rectangle serves as both the preferred box and the room: if fitting loses
    // characters, the text is rewrapped across that box in smaller fonts.
    arrangeWholeText (message, font, box.reduced (20), box.reduced (20)).draw (g);
}

//==============================================================================
namespace
{
juce::Colour lafRowLightened (juce::Colour c)
{
    // Moves each channel toward 255 by shrinking its distance from 255. Channel 100 has distance
    // 155, which scales to 88 (truncated), giving 167. Alpha is kept.
    const auto up = [] (juce::uint8 v) { return (juce::uint8) (255 - (int) ((float) (255 - v) * 0.5714286f)); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

juce::Colour lafRowDimmed (juce::Colour c)
{
    // Scales each channel down with truncation, so 200 becomes 142. Alpha is kept.
    const auto down = [] (juce::uint8 v) { return (juce::uint8) (int) ((float) v * 0.71428573f); };
    return juce::Colour (down (c.getRed()), down (c.getGreen()), down (c.getBlue()), c.getAlpha());
}

// The scroll bar's track continues through the rows at their right edge.
void lafRowScrollStrip (juce::Graphics& g, const juce::LookAndFeel& lf, int width, int height)
{
    g.setColour (lf.findColour (juce::ScrollBar::backgroundColourId));
    // The strip starts at 97.5% of width + 2. For width 398 it starts at x 390 and is 10 pixels
    // wide.
    g.fillRect ((int) ((float) (width + 2) * 0.975f), -1, (int) ((float) (width + 2) * 0.025f), height + 2);
}
} // namespace

void KvJuce_UPB_LookAndFeel::drawTagListRow (int row, juce::Graphics& g, int width, int height, const juce::String& text, bool selected)
{
    // Odd rows take the background colour and even rows the control colour; selection lightens
    // whichever applies.
    auto base = (row % 2 != 0) ? styleSheet->getBackgroundColour() : styleSheet->getControlColour();

    if (selected)
        base = lafRowLightened (base);

    g.setColour (base);
    g.fillRect (-1, -1, width + 2, height + 2);
    lafRowScrollStrip (g, *this, width, height);

    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont (styleSheet->getDefaultFont());
    // The text starts at textInsetRatio of the width and takes the rest; text that is too long
    // ends in an ellipsis.
    g.drawText (text, (int) ((float) width * textInsetRatio), 0, (int) ((1.0f - textInsetRatio) * (float) width), height,
                juce::Justification::left, true);
}

void KvJuce_UPB_LookAndFeel::drawDirectoryListRow (int row, juce::Graphics& g, int width, int height, const juce::String& text,
                                                   bool selected, juce::Colour stripColour, juce::Colour textColour)
{
    // w and h are the row plus one pixel of overdraw on each side, never negative.
    const int w = juce::jmax (0, width + 2), h = juce::jmax (0, height + 2);
    auto base = (row % 2 != 0) ? styleSheet->getBackgroundColour() : styleSheet->getControlColour();

    if (selected)
        base = lafRowLightened (base);

    g.setColour (base);
    g.fillRect (-1, -1, w, h);
    g.setColour (stripColour);
    // Unlike the other rows, this strip uses the caller's stripColour.
    g.fillRect ((int) ((float) w * 0.975f), -1, (int) ((float) w * 0.025f), h);

    const auto font = styleSheet->getDefaultFont();
    g.setColour (textColour);
    g.setFont (font);

    // The text ends short of the strip at the row's end: paths ran over it
    // into the column divider.
    const int inset = juce::jmin (w, 30);
    const int stripX = (int) ((float) w * 0.975f);
    // The text area runs from inset - 1 to 6 pixels before the strip. For width 398 (w 400), the
    // strip starts at 390, so the area spans x 29..384, 355 pixels wide.
    auto area = juce::Rectangle<int> (inset - 1, 0, juce::jmax (0, stripX - 6 - (inset - 1)), height);
    // The name is the text before the first "|" and the rest follows it. With no "|", the whole
    // text is the name and the rest is empty.
    const auto name = text.upToFirstOccurrenceOf ("|", false, false);
    const auto rest = text.fromFirstOccurrenceOf ("|", false, false);
    // The name column is the name's measured width, at least an eighth of the area and at most all
    // of it. For a 355-pixel area, the minimum is 44 pixels.
    const int nameWidth = juce::jmin (area.getWidth(), juce::jmax ((int) std::ceil (font.getStringWidthFloat (name)),
                                                                   (int) ((float) area.getWidth() * 0.125f)));
    g.drawText (name, area.removeFromLeft (nameWidth), juce::Justification::centredLeft, true);
    // A 20-pixel gap, or whatever width is left, separates the name from the rest.
    area.removeFromLeft (juce::jmin (area.getWidth(), 20));
    g.drawText (rest, area, juce::Justification::centredLeft, true);
}

void KvJuce_UPB_LookAndFeel::drawPatchListRow (int row, juce::Graphics& g, int width, int height, int textWidth,
                                               const juce::String& text, bool selected)
{
    const bool odd = row % 2 != 0;
    const auto base = odd ? styleSheet->getBackgroundColour() : styleSheet->getControlColour();
    // The rounded body is 97.5% of the row plus overdraw wide and inset 5% top and bottom. For
    // height 38, it starts at y 2 and is 36 pixels tall.
    const juce::Rectangle<float> body (-1.0f, (float) (height + 2) * 0.05f, (float) (width + 2) * 0.975f, (float) (height + 2) * 0.9f);

    // The gradient runs diagonally from a whitened base at the top-left to the plain base at the
    // bottom-right. Odd rows start 90% of the way toward the base and even rows 70%, so even rows
    // start lighter.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.interpolatedWith (base, odd ? 0.9f : 0.7f), 0.0f, 0.0f,
                                             base, (float) width, (float) height, false));
    g.fillRoundedRectangle (body, 8.0f);

    if (selected)
    {
        // Selection paints the body over with one opaque colour, hiding the gradient, and the text
        // switches to a fixed contrasting colour.
        g.setColour (juce::Colour (0xffffffff));
        g.fillRoundedRectangle (body, 8.0f);
    }

    lafRowScrollStrip (g, *this, width, height);

    g.setColour (selected ? juce::Colour (0xff000000) : findColour (juce::ListBox::textColourId));
    g.setFont (styleSheet->getDefaultFont());
    // The text's span is computed from textWidth, not from the row's width.
    g.drawText (text, (int) ((float) textWidth * textInsetRatio), 0, (int) ((1.0f - textInsetRatio) * (float) textWidth), height,
                juce::Justification::left, true);
}

void KvJuce_UPB_LookAndFeel::drawPatchRowOverlay (juce::Graphics& g, int width, int height, bool programChangeMode,
                                                  bool selected, const juce::String& text)
{
    // The colour is chosen before the mode check. Outside program-change mode, nothing is drawn.
    g.setColour (selected ? juce::Colour (0xff000000) : findColour (juce::ListBox::textColourId));

    if (! programChangeMode)
        return;

    g.setFont (styleSheet->getDefaultFont());
    // The text box ends 20% of the width short of the remaining span after the inset.
    g.drawText (text, juce::Rectangle<float> ((float) width * textInsetRatio, 0.0f,
                                              (1.0f - textInsetRatio - 0.2f) * (float) width, (float) height),
                juce::Justification::left, true);
}

void KvJuce_UPB_LookAndFeel::drawProgramChangeRow (int row, juce::Graphics& g, int width, int height,
                                                   const juce::String& patchText, const juce::String& slotText, bool selected)
{
    const auto base = (row % 2 != 0) ? styleSheet->getBackgroundColour() : styleSheet->getControlColour();
    const auto textColour = findColour (juce::ListBox::textColourId);
    // A patch text of exactly "Empty" is dimmed, and when the row is selected it is dimmed a
    // second time. A channel of 200 becomes 142 and then 101.
    const bool empty = patchText == "Empty";
    auto patchColour = empty ? lafRowDimmed (textColour) : textColour;

    if (selected)
    {
        g.setColour (lafRowLightened (base));

        if (empty)
            patchColour = lafRowDimmed (patchColour);
    }
    else
    {
        g.setColour (base);
    }

    g.fillRect (-1, -1, width + 2, height + 2);

    const auto font = styleSheet->getDefaultFont();
    g.setFont (font);
    // The patch text box is the width after the inset minus 1.2 times the slot text's width, so
    // the patch name stops before the right-aligned slot text.
    const auto slotWidth = std::ceil (font.getStringWidthFloat (slotText));
    const auto inset = (float) width * textInsetRatio;

    g.setColour (patchColour);
    g.drawText (patchText, juce::Rectangle<float> (inset, 0.0f,
                                                   (float) (int) ((1.0f - textInsetRatio) * (float) width - slotWidth * 1.2f), (float) height),
                juce::Justification::left, true);

    g.setColour (textColour);
    // The slot text is right-aligned in a box that starts at the inset and ends textInsetRatio
    // short of the right edge.
    g.drawText (slotText, (int) inset, 0, (int) ((1.0f - 2.0f * textInsetRatio) * (float) width), height,
                juce::Justification::right, true);
}
