#pragma once

#include "gui_lib/UPB_StyleSheet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The base of every look-and-feel of the instrument's editor and browsers:
    turns its style sheet into JUCE colour ids and draws rounded dark controls
    with an accent outline, a 270-degree arc knob, pill-shaped progress bars,
    and the browser's alert and notification panels. Other parts find the
    sheet in force by casting a component's look-and-feel to this class.

    Only drawing is overridden here; colours and fonts live in the sheet.
    "Oswald" and "Sintony" resolve to the embedded faces for every derived
    look-and-feel. Must outlive every component it is set on; message thread. */
class KvJuce_UPB_LookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit KvJuce_UPB_LookAndFeel (std::unique_ptr<UPB_StyleSheet> sheet);
    ~KvJuce_UPB_LookAndFeel() override;

    UPB_StyleSheet& getStyleSheet() const noexcept { return *styleSheet; }

    //==============================================================================
    /** The browser's audition-note slider: a control-coloured body, the accent
        outline and the note text in the middle half. */
    virtual void drawMidiNoteSlider (juce::Graphics&, juce::Slider&);

    using juce::LookAndFeel_V4::drawAlertBox; // JUCE's own, for its AlertWindow

    /** An alert panel centred in the area at half its size (times the browser
        font scale), with the logo, the title and the whole message. */
    virtual void drawAlertBox (juce::Graphics&, juce::Rectangle<int> area, juce::String title, juce::String message);

    /** The alert's message as drawAlertBox places it: fitted into the middle
        of the panel (at most six lines, never squeezed) when it goes there
        whole; else wrapped across the panel between the title and the
        buttons, in a smaller font as far as it must, so that none of it is
        cut off. */
    juce::GlyphArrangement arrangeAlertMessage (juce::Rectangle<int> area, const juce::String& message) const;

    /** A notification panel filling the area less a 20 px margin; the title is not drawn. */
    virtual void drawNotificationBox (juce::Graphics&, juce::Rectangle<int> area, juce::String title, juce::String message);

    /** Writes the sheet's colours into the 24 colour ids the browser reads. */
    virtual void applyStyleSheetColours();

    //==============================================================================
    // The browser lists' rows (drawn by the lists' paint code).
    void drawTagListRow (int row, juce::Graphics&, int width, int height, const juce::String& text, bool selected);
    void drawPatchListRow (int row, juce::Graphics&, int width, int height, int textWidth, const juce::String& text, bool selected);
    void drawPatchRowOverlay (juce::Graphics&, int width, int height, bool programChangeMode, bool selected, const juce::String& text);
    /** A folder row: the text before the first "|" (the row's name) in a box
        at least an eighth of the text area wide, 20 px on, the rest (the path). */
    void drawDirectoryListRow (int row, juce::Graphics&, int width, int height, const juce::String& text, bool selected,
                               juce::Colour stripColour, juce::Colour textColour);
    void drawProgramChangeRow (int row, juce::Graphics&, int width, int height, const juce::String& patchText,
                               const juce::String& slotText, bool selected);

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component&) override;
    /** JUCE's software renderer, marked as a window's (ScreenGraphicsContext). */
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image&, juce::Point<int> origin,
                                                                         const juce::RectangleList<int>& initialClip) override;
    /** A caret that blinks only in the focused field (FocusedCaret). */
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    //==============================================================================
    /** "Oswald", 39 x browserFontScale: headers, titles and text buttons. */
    static juce::Font getBrowserOswaldFont();

    /** The overlay colour an image button's key colour stands for: red is
        white, green 0xffcccccc and blue the accent; others are kept. */
    juce::Colour resolveOverlayKey (juce::Colour overlay) const;

    /** The fill of button bodies and the audition-note slider, for a body of the given height. */
    juce::ColourGradient makeBodyGradient (int height) const;

    /** Left inset of list-row text, as a fraction of the text area's width. */
    float textInsetRatio = 0.015f;
    /** Text-button font height, as a fraction of the button's height. */
    float buttonFontRatio = 0.8f;

    static constexpr const char* logoImageName = "Kv-logo-white-orange-dot.png";

private:
    std::unique_ptr<UPB_StyleSheet> styleSheet;

    JUCE_DECLARE_NON_COPYABLE (KvJuce_UPB_LookAndFeel)
};
