/*
 * Checks that the base look-and-feel and the header look-and-feel draw with their own colours,
 * fonts and shapes. The first test runs a table of named lambda checks and the second compares a
 * rendered panel of widgets against a committed reference image. Every check in the table gets the
 * fixture's same two look-and-feel objects, so a check that changes shared state, such as the
 * style sheet, puts it back, and the loop resets the global font scale to 1 after each check.
 * Drawing is read back either as pixels from a blank software image or, through a recording
 * context, as the images, text and glyph fonts that were drawn. Both tests end by expecting that
 * no asset lookup failed.
 */
#include "browser/gui/KvJuce_UPB_ListHeader.h"
#include "gui_lib/DrawableButton.h"
#include "gui_lib/EmbeddedImages.h"
#include "gui_lib/Fonts.h"
#include "gui_lib/HeaderComponent_LookAndFeel.h"
#include "gui_lib/KvJuce_UPB_LookAndFeel.h"
#include "tests/gui/support/FontScaleFixture.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/OurFonts.h"
#include "tests/gui/support/RecordingContext.h"
#include "tests/gui/support/ReferenceImages.h"

#include <gtest/gtest.h>

#include <functional>

class LookAndFeels : public lyrntest::FontScaleFixture
{
protected:
    // The look-and-feel owns its style sheet, and checks read and edit it through getStyleSheet.
    KvJuce_UPB_LookAndFeel base { std::make_unique<UPB_StyleSheet>() };
    corvane::gui::HeaderComponent_LookAndFeel header;
};

namespace
{
// Expected ARGB values. lafAccent is the default sheet's accent, lafControl is the progress bar
// background, and lafClear is any pixel left untouched on a blank image.
constexpr juce::uint32 lafAccent = 0xfffe5000, lafControl = 0xff383838, lafClear = 0x00000000;

// The image is cleared on creation, so every pixel nothing draws on reads as lafClear. It is a
// software image, so its pixels can be read straight back.
juce::Image lafBlank (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

juce::uint32 lafArgb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

// Only the accent is overridden, so a look-and-feel built on this sheet differs from the base
// exactly in the colour ids derived from the accent.
struct GreenAccentSheet : UPB_StyleSheet
{
    juce::Colour getAccentColour() const override { return juce::Colour (0xff00ff00); }
};

using LafCheck = std::function<void (KvJuce_UPB_LookAndFeel& base, corvane::gui::HeaderComponent_LookAndFeel& header)>;
} // namespace

TEST_F (LookAndFeels, DrawTheSystemsOwnLook)
{
    // Each pair holds a description, used as the scoped trace, and a check that is called with the
    // fixture's base and header look-and-feels.
    const std::pair<const char*, LafCheck> cases[] = {
        { "the sheet's colours, and an accent-only sheet changes exactly the accent ids",
          [] (auto& lf, auto&)
          {
              // A second look-and-feel over the green-accent sheet, alive only for this check.
              KvJuce_UPB_LookAndFeel green (std::make_unique<GreenAccentSheet>());
              const auto text = 0xffffffffu, background = 0xff2b2b2bu;
              // The lighter shades are computed with JUCE's own brighter from the background
              // value, using 0.4 for the text editor and 0.75 for menu and directory highlights,
              // so the expected numbers follow that function rather than being typed in.
              const auto lighter = [] (float a) { return juce::Colour (0xff2b2b2b).brighter (a).getARGB(); };
              // The accent flag marks the rows that must turn green with the other sheet; every
              // other row must read the same value under both sheets.
              const struct { int id; juce::uint32 value; bool accent; } ids[] = {
                  { juce::ListBox::textColourId, text, false },          { juce::ListBox::outlineColourId, lafAccent, true },
                  { juce::ListBox::backgroundColourId, 0x00ffffff, false }, { juce::Label::textColourId, text, false },
                  { juce::TextButton::textColourOnId, text, false },     { juce::TextButton::textColourOffId, text, false },
                  { juce::TextButton::buttonColourId, background, false }, { juce::ScrollBar::thumbColourId, lafAccent, true },
                  { juce::ScrollBar::backgroundColourId, background, false }, { juce::ResizableWindow::backgroundColourId, background, false },
                  { juce::TextEditor::backgroundColourId, lighter (0.4f), false }, { juce::TextEditor::textColourId, text, false },
                  { juce::PopupMenu::backgroundColourId, background, false }, { juce::PopupMenu::highlightedBackgroundColourId, lighter (0.75f), false },
                  { juce::PopupMenu::textColourId, text, false },        { juce::PopupMenu::highlightedTextColourId, text, false },
                  { juce::PopupMenu::headerTextColourId, text, false },  { juce::Slider::textBoxOutlineColourId, 0x00ffffff, false },
                  { juce::ProgressBar::backgroundColourId, lafControl, false }, { juce::ProgressBar::foregroundColourId, lafAccent, true },
                  { juce::CaretComponent::caretColourId, lafAccent, true },
                  { juce::DirectoryContentsDisplayComponent::highlightColourId, lighter (0.75f), false },
                  { juce::DirectoryContentsDisplayComponent::textColourId, text, false },
                  { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, text, false },
              };

              for (const auto& row : ids)
              {
                  // The colour ids are hex constants, so they are traced in hex.
                  SCOPED_TRACE (juce::String::toHexString (row.id).toStdString());
                  EXPECT_EQ (lf.findColour (row.id).getARGB(), row.value);
                  // Under the green sheet, rows flagged accent must read 0xff00ff00 and every
                  // other row the base value.
                  EXPECT_EQ (green.findColour (row.id).getARGB(), row.accent ? 0xff00ff00 : row.value);
              }
          } },

        { "a sheet change reaches the colour ids through onChange",
          [] (auto& lf, auto&)
          {
              // Writing the field is only half of the path; onChange is the call expected to push
              // the new colour into the colour ids.
              lf.getStyleSheet().backgroundColour = juce::Colour (0xff102030);
              lf.getStyleSheet().onChange();
              EXPECT_EQ (lf.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xff102030u);
              // Restores and announces the original background because base is shared, and the
              // alert-box check later reads 0xff2b2b2b inside the box.
              lf.getStyleSheet().backgroundColour = juce::Colour (0xff2b2b2b);
              lf.getStyleSheet().onChange();
          } },

        { "both resolve Oswald and Sintony to the embedded faces",
          [] (auto& lf, auto& header)
          {
              for (const auto* name : { "Oswald", "Sintony" })
              {
                  SCOPED_TRACE (name);
                  // Any height serves for the lookup. The same typeface pointer must come back
                  // from the font registry and from both look-and-feels.
                  const juce::Font font (name, 29.0f, juce::Font::plain);
                  const auto embedded = corvane::gui::Fonts::find (font);
                  // ASSERT leaves the lambda on failure, so the comparisons below never run
                  // against a null face.
                  ASSERT_NE (embedded, nullptr);
                  EXPECT_EQ (lf.getTypefaceForFont (font), embedded);
                  EXPECT_EQ (header.getTypefaceForFont (font), embedded);
              }
          } },

        { "at scale 1.5, labels and menus are Sintony 43.5, a 30 px button Oswald 36; the header keeps 29 and 24",
          [] (auto& lf, auto& header)
          {
              // The global scale must be set before the fonts below are built. The base fonts must
              // follow it, since 43.5 is 1.5 times the 29 the header keeps, while the header's
              // label and button fonts must ignore it.
              browserFontScale = 1.5f;
              juce::Label label;
              juce::TextButton button;
              // The fonts are captured here, while the scale is still 1.5.
              const struct { juce::Font font; const char* name; float height; } fonts[] = {
                  { lf.getLabelFont (label), "Sintony", 43.5f },
                  { lf.getPopupMenuFont(), "Sintony", 43.5f },
                  { lf.getTextButtonFont (button, 30), "Oswald", 36.0f },
                  { header.getLabelFont (label), "Sintony", 29.0f },
                  { header.getTextButtonFont (button, 30), "Sintony", 24.0f },
              };

              for (const auto& row : fonts)
              {
                  SCOPED_TRACE (row.name);
                  EXPECT_EQ (lyrntest::familyOf (row.font), row.name);
                  EXPECT_FLOAT_EQ (row.font.getHeight(), row.height);
              }
          } },

        { "an 800 x 600 alert box lies at (200, 150, 400, 300) with its logo at (215, 165, 187.5, 75); a notification fills its area less 20 px, without the title",
          [] (auto& lf, auto&)
          {
              // Expected geometry for two cases. The alert box is half the area and centred, so
              // 800 x 600 gives 400 x 300 at (200, 150). The notification box is the 400 x 200
              // area inset by 20 on every side, giving (20, 20, 360, 160). In both, the logo sits
              // 15 px inside the box's corner and is 2.5 times as wide as it is tall. The recorded
              // text is title then message for the alert, and the message alone for the
              // notification.
              const struct
              {
                  const char* name;
                  juce::Rectangle<int> area, box;
                  juce::Rectangle<float> logo;
                  const char* text;
              } boxes[] = {
                  { "alert", { 0, 0, 800, 600 }, { 200, 150, 400, 300 }, { 215.0f, 165.0f, 187.5f, 75.0f }, "TITLEMessage" },
                  { "notification", { 0, 0, 400, 200 }, { 20, 20, 360, 160 }, { 35.0f, 35.0f, 60.0f, 24.0f }, "Message" },
              };

              for (const auto& b : boxes)
              {
                  SCOPED_TRACE (b.name);
                  const bool alert = juce::String (b.name) == "alert";
                  auto image = lafBlank (b.area.getWidth(), b.area.getHeight());
                  // One drawing pass both fills the image and records the drawn images, text and
                  // glyph fonts, so the pixel checks and the call checks below read the same pass.
                  lyrntest::RecordingContext context (image);
                  juce::Graphics g (context);

                  if (alert)
                      lf.drawAlertBox (g, b.area, "TITLE", "Message");
                  else
                      lf.drawNotificationBox (g, b.area, "TITLE", "Message");

                  // The accent frame lies just inside the box.
                  EXPECT_EQ (lafArgb (image, b.box.getX(), b.box.getY()), lafAccent);
                  // The inner bottom-right corner pixel is accent as well, and 10 px in from that
                  // corner is the box fill.
                  EXPECT_EQ (lafArgb (image, b.box.getRight() - 1, b.box.getBottom() - 1), lafAccent);
                  EXPECT_EQ (lafArgb (image, b.box.getRight() - 10, b.box.getBottom() - 10), 0xff2b2b2bu);
                  // These three pixels lie one step outside the left, right and bottom edges and
                  // must stay clear, so the frame is not drawn wider than the box.
                  EXPECT_EQ (lafArgb (image, b.box.getX() - 1, b.box.getY()), lafClear);
                  EXPECT_EQ (lafArgb (image, b.box.getRight(), b.box.getBottom() - 1), lafClear);
                  EXPECT_EQ (lafArgb (image, b.box.getRight() - 1, b.box.getBottom()), lafClear);

                  // Exactly one image, the logo, must be drawn; ASSERT stops before indexing an
                  // empty list.
                  ASSERT_EQ (context.images.size(), 1u);
                  EXPECT_EQ (context.images[0].area, b.logo);
                  EXPECT_EQ (context.text(), b.text);
                  // The first glyph's face depends on the box, since the alert starts with its
                  // title and the notification with its message; the last glyph comes from the
                  // message in both cases.
                  EXPECT_EQ (lyrntest::familyOf (context.glyphs.front().font), alert ? "Oswald" : "Sintony");
                  EXPECT_EQ (lyrntest::familyOf (context.glyphs.back().font), "Sintony");
              }
          } },

        { "a horizontal scrollbar still gets a vertical thumb at (x + 1, thumb start + 1)",
          [] (auto& lf, auto&)
          {
              // false makes the bar horizontal, yet the look-and-feel is still expected to draw a
              // vertical thumb.
              juce::ScrollBar bar (false);
              bar.setLookAndFeel (&lf);
              auto image = lafBlank (200, 100);
              juce::Graphics g (image);
              // Area (0, 0, 200, 20), not vertical, thumb start 50, thumb size 40, neither over
              // nor held. The thumb is expected to begin at y 51 (thumb start + 1), so (100, 70)
              // lies inside it, while y 10 above it and y 91 below it stay clear.
              lf.drawScrollbar (g, bar, 0, 0, 200, 20, false, 50, 40, false, false);
              bar.setLookAndFeel (nullptr);

              EXPECT_EQ (lafArgb (image, 100, 70), lafAccent);
              EXPECT_EQ (lafArgb (image, 100, 10), lafClear);
              EXPECT_EQ (lafArgb (image, 100, 91), lafClear);
          } },

        { "a 40 x 40 progress bar is drawn the standard way, a 200 x 20 one as an outlined pill",
          [] (auto& lf, auto&)
          {
              // ProgressBar keeps a reference to this double, so the double must outlive the bar.
              double value = 0.5;
              juce::ProgressBar bar (value);
              bar.setLookAndFeel (&lf);
              // JUCE's stock V4 look-and-feel is the reference for the small square bar.
              juce::LookAndFeel_V4 standard;

              auto ours = lafBlank (40, 40), theirs = lafBlank (40, 40);
              {
                  // Both Graphics objects end with the inner block, before any pixel is read.
                  juce::Graphics g (ours), h (theirs);
                  lf.drawProgressBar (g, bar, 40, 40, 0.5, "50%");
                  standard.drawProgressBar (h, bar, 40, 40, 0.5, "50%");
              }
              // The 40 x 40 bar must match the stock drawing pixel for pixel. ASSERT stops at the
              // first difference and names it, instead of reporting up to 1600 failures.
              for (int y = 0; y < 40; ++y)
                  for (int x = 0; x < 40; ++x)
                      ASSERT_EQ (lafArgb (ours, x, y), lafArgb (theirs, x, y)) << x << ", " << y;

              auto pill = lafBlank (200, 20);
              {
                  juce::Graphics g (pill);
                  // The pill is drawn with empty text.
                  lf.drawProgressBar (g, bar, 200, 20, 0.5, {});
              }
              bar.setLookAndFeel (nullptr);
              // Both corners stay clear, which shows the rounded ends. At half progress on the
              // centre row, x 50 lies in the accent fill and x 150 in the unfilled control colour.
              EXPECT_EQ (lafArgb (pill, 0, 0), lafClear);
              EXPECT_EQ (lafArgb (pill, 199, 19), lafClear);
              EXPECT_EQ (lafArgb (pill, 50, 10), lafAccent);
              EXPECT_EQ (lafArgb (pill, 150, 10), lafControl);
              EXPECT_EQ (lafArgb (pill, 150, 2), lafAccent); // the outline
          } },

        { "overlay keys red, green and blue become white, 0xffcccccc and the accent; a transparent overlay draws only the image",
          [] (auto& lf, auto&)
          {
              // A solid 0xff808080 source image, so each overlay's effect shows at a single pixel.
              auto grey = lafBlank (4, 4);
              grey.clear (grey.getBounds(), juce::Colour (0xff808080));
              juce::ImageButton button;
              // Three exact overlay colours act as keys and are replaced: 0xffff0000 by white,
              // 0xff008000 by 0xffcccccc, and 0xff0000ff by the accent. Any other opaque overlay
              // is drawn as it is given, and a fully transparent overlay leaves the grey image
              // showing.
              const struct { juce::uint32 overlay, shown; } keys[] = {
                  { 0xffff0000, 0xffffffff }, { 0xff008000, 0xffcccccc }, { 0xff0000ff, lafAccent },
                  { 0xff123456, 0xff123456 }, { 0x00000000, 0xff808080 },
              };

              for (const auto& key : keys)
              {
                  SCOPED_TRACE (juce::String::toHexString ((int) key.overlay).toStdString());
                  auto image = lafBlank (8, 8);
                  juce::Graphics g (image);
                  // Draws the 4 x 4 image into the whole 8 x 8 area at opacity 1, so the centre
                  // pixel (4, 4) shows the result.
                  lf.drawImageButton (g, &grey, 0, 0, 8, 8, juce::Colour (key.overlay), 1.0f, button);
                  EXPECT_EQ (lafArgb (image, 4, 4), key.shown);
              }
          } },

        { "a header button shows no frame at rest and a 1 px white frame when on",
          [] (auto&, auto& header)
          {
              juce::TextButton button;
              button.setSize (60, 30);
              for (const bool on : { false, true })
              {
                  SCOPED_TRACE (on ? "on" : "at rest");
                  button.setToggleState (on, juce::dontSendNotification);
                  auto image = lafBlank (60, 30);
                  juce::Graphics g (image);
                  // Red is passed as the background colour, yet at rest none of the probed pixels
                  // is drawn. When the button is on, only y 3 at x 30 is white, with y 2 and y 4
                  // clear, so the frame is exactly one pixel thick.
                  header.drawButtonBackground (g, button, juce::Colours::red, false, false);
                  EXPECT_EQ (lafArgb (image, 30, 3), on ? 0xffffffffu : lafClear);
                  EXPECT_EQ (lafArgb (image, 30, 4), lafClear);
                  EXPECT_EQ (lafArgb (image, 30, 2), lafClear);
              }
          } },

        { "an 80 x 30 field at 120.7 shows 120 against the arrow strip, arrows only when enabled",
          [] (auto&, auto& header)
          {
              juce::Slider field;
              field.setRange (0.0, 1000.0);
              field.setValue (120.7, juce::dontSendNotification);
              field.setSize (80, 30);

              for (const bool enabled : { true, false })
              {
                  SCOPED_TRACE (enabled ? "enabled" : "disabled");
                  field.setEnabled (enabled);
                  auto image = lafBlank (80, 30);
                  lyrntest::RecordingContext context (image);
                  juce::Graphics g (context);
                  // Slider position 0.12 between angles 0 and 1. The shown text must be the whole
                  // number 120, with no decimals.
                  header.drawRotarySlider (g, 0, 0, 80, 30, 0.12f, 0.0f, 1.0f, field);

                  EXPECT_EQ (context.text(), "120");
                  const auto font = corvane::gui::Fonts::named ("Sintony", 24.0f);
                  // The text must be right-aligned to end at x 60, within 1 px: the first glyph's
                  // x plus the string's width at Sintony 24 gives where it ends. The arrow strip
                  // starts just after that point.
                  EXPECT_NEAR (context.glyphs.front().position.x + font.getStringWidthFloat ("120"), 60.0f, 1.0f);

                  // Counts pixels with any alpha in columns 61 to 79, the arrow strip. This count
                  // must be non-zero when the slider is enabled and zero when it is disabled.
                  int arrowPixels = 0;
                  for (int y = 0; y < 30; ++y)
                      for (int x = 61; x < 80; ++x)
                          arrowPixels += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
                  EXPECT_EQ (arrowPixels > 0, enabled);
              }
          } },

        { "an SVG button given (red, grey, white) is white, grey under the mouse, red pressed and red when on; other colours stay",
          [] (auto&, auto& header)
          {
              // Two 10 x 10 squares side by side in a 20 x 10 view box. The black left square
              // takes the button's colours, and the pure blue right square must keep its colour in
              // every state.
              const char svg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\">"
                                 "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#000000\"/>"
                                 "<rect x=\"10\" y=\"0\" width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>";
              // sizeof less one leaves the string's terminating zero out of the data. The three
              // colours are the expected pressed-or-on, over and rest colours.
              corvane::gui::DrawableButton button (svg, sizeof (svg) - 1, juce::Colours::red, juce::Colours::grey, juce::Colours::white);
              button.setLookAndFeel (&header);
              button.setBounds (0, 0, 46, 26);
              const struct { const char* name; juce::Button::ButtonState state; bool on; juce::Colour shown; } states[] = {
                  { "rest", juce::Button::buttonNormal, false, juce::Colours::white },
                  { "over", juce::Button::buttonOver, false, juce::Colours::grey },
                  { "down", juce::Button::buttonDown, false, juce::Colours::red },
                  { "on", juce::Button::buttonNormal, true, juce::Colours::red },
              };

              for (const auto& row : states)
              {
                  SCOPED_TRACE (row.name);
                  button.setToggleState (row.on, juce::dontSendNotification);
                  button.setState (row.state);
                  // The snapshot paints through the header look-and-feel. In the 46 x 26 button,
                  // (13, 13) falls in the left square and (33, 13) in the right one.
                  const auto snapshot = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
                  EXPECT_EQ (lafArgb (snapshot, 13, 13), row.shown.getARGB());
                  EXPECT_EQ (lafArgb (snapshot, 33, 13), 0xff0000ffu);
              }
              button.setLookAndFeel (nullptr);
          } },
    };

    // Runs every check on the same two look-and-feels. Because the scale is reset here, a check
    // that returns early on a failed ASSERT still cannot leave a 1.5 scale behind for the next
    // check.
    for (const auto& [name, check] : cases)
    {
        SCOPED_TRACE (name);
        check (base, header);
        browserFontScale = 1.0f;
    }

    lyrntest::expectNoMissingAssets();
}

namespace
{
/** The browser's audition-note slider, painted as its owner paints it. */
struct LafNoteSlider : juce::Slider
{
    // Paints only through drawMidiNoteSlider, and only when the look-and-feel is the base type;
    // under any other look-and-feel the slider draws nothing.
    void paint (juce::Graphics& g) override
    {
        if (auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
            lf->drawMidiNoteSlider (g, *this);
    }
};

/** Every widget these look-and-feels draw, on one opaque panel. */
struct LafGallery : juce::Component
{
    // The gear button is built from the embedded SVG's data and size, with the same red, grey and
    // white scheme as the SVG check above.
    LafGallery (KvJuce_UPB_LookAndFeel& base, corvane::gui::HeaderComponent_LookAndFeel& header)
        : gear (corvane::gui::EmbeddedImages::getData ("gear.svg").data, (size_t) corvane::gui::EmbeddedImages::getData ("gear.svg").size,
                juce::Colours::red, juce::Colours::grey, juce::Colours::white)
    {
        setSize (560, 330);
        // Gives each child its look-and-feel, bounds and visibility in one place.
        const auto add = [this] (juce::Component& c, juce::LookAndFeel& lf, juce::Rectangle<int> bounds)
        {
            c.setLookAndFeel (&lf);
            c.setBounds (bounds);
            addAndMakeVisible (c);
        };

        // Three base buttons in a row, 130 apart, at x 10, 140 and 270.
        int x = 10;
        for (auto* b : { &rest, &over, &down })
        {
            add (*b, base, { x, 10, 120, 44 });
            x += 130;
        }
        // States are forced after the buttons are added so the gallery shows the over and down
        // looks without a mouse.
        over.setState (juce::Button::buttonOver);
        down.setState (juce::Button::buttonDown);

        // No text box, so each slider shows only its own drawing.
        const auto setUp = [] (juce::Slider& slider, juce::Slider::SliderStyle style, double maximum, double value)
        {
            slider.setSliderStyle (style);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider.setRange (0.0, maximum);
            slider.setValue (value, juce::dontSendNotification);
        };

        setUp (knob, juce::Slider::RotaryHorizontalVerticalDrag, 1.0, 0.3);
        add (knob, base, { 10, 64, 130, 130 });
        add (bar, base, { 150, 70, 250, 30 });
        setUp (note, juce::Slider::LinearHorizontal, 127.0, 60.0);
        // Adds a step of 1 on top of the range setUp gave.
        note.setRange (0.0, 127.0, 1.0); // whole notes
        add (note, base, { 150, 110, 120, 40 });
        search.setPlaceholderText ("Search...");
        add (search, base, { 150, 160, 250, 40 });
        add (title, base, { 10, 210, 390, 50 });
        scroll.setRangeLimits (0.0, 100.0);
        scroll.setCurrentRange (20.0, 30.0);
        add (scroll, base, { 410, 64, 20, 196 });

        // The header button is shown on, the state that carries the white frame.
        headerButton.setToggleState (true, juce::dontSendNotification);
        add (headerButton, header, { 10, 275, 100, 44 });
        setUp (field, juce::Slider::RotaryHorizontalVerticalDrag, 1000.0, 120.7);
        add (field, header, { 120, 282, 80, 30 });
        add (gear, header, { 210, 275, 44, 44 });
        label.setText ("Tempo", juce::dontSendNotification);
        add (label, header, { 264, 275, 120, 44 });
    }

    // Clears every child's look-and-feel before the members are destroyed, so no child still
    // points at base or header while the gallery is torn down.
    ~LafGallery() override
    {
        for (auto* c : getChildren())
            c->setLookAndFeel (nullptr);
    }

    // Opaque background in the same value as the sheet's background, so the snapshot has no
    // transparent pixels.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }

    juce::TextButton rest { "REST" }, over { "OVER" }, down { "DOWN" }, headerButton { "ON" };
    juce::Slider knob, field;
    // Declared before bar, which keeps a reference to it; members are built in declaration order.
    double progress = 0.6;
    juce::ProgressBar bar { progress };
    LafNoteSlider note;
    TextBar search;
    KvJuce_UPB_ListHeader title { "COLLECTION" };
    juce::ScrollBar scroll { true };
    corvane::gui::DrawableButton gear;
    juce::Label label;
};
} // namespace

// Antialiased edges and glyphs may differ by a step between renderers' rounding.
TEST_F (LookAndFeels, LookAsTheirReference)
{
    LafGallery gallery (base, header);
    // Compares a snapshot of the whole gallery with the committed reference image named
    // look-and-feels.
    EXPECT_TRUE (lyrntest::ReferenceImages::committed().matches (lyrntest::ReferenceImages::snapshot (gallery), "look-and-feels"));
    lyrntest::expectNoMissingAssets();
}
