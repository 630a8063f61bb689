/*
 * Draws the missing-resource panel: an orange-framed dark face, the embedded logo when it loads, a
 * message of up to two lines and a Support button that opens the support page through
 * ExternalOpener. Every position and size is a fraction of the component's width or height, so the
 * layout scales with the window. Kv_LF styles the button with the same framed face and the Oswald
 * font.
 */
#include "gui_lib/ContactSupportWindow.h"

#include "gui_lib/EmbeddedImages.h"
#include "gui_lib/ExternalOpener.h"
#include "gui_lib/Fonts.h"
#include "gui_lib/WebAddresses.h"

namespace corvane::gui
{
namespace
{
constexpr const char* missingResourceText = "Resource File Missing\nPlease contact support for assistance";

// The orange frame and the inset face, both as wide as a small share of the width.
void fillFramedFace (juce::Graphics& g, float w, float h, juce::Colour face)
{
    g.setColour (juce::Colour (ContactSupportWindow::orange));
    // The frame's corner radius and the face's inset are 0.5% of the width. For w = 400, the face
    // starts 2 px in from each edge and is 4 px narrower and shorter.
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, w * 0.005f);
    g.setColour (face);
    g.fillRoundedRectangle (w * 0.005f, w * 0.005f, w - w * 0.01f, h - w * 0.01f, w * 0.01f);
}
// "Oswald" from our own font data, whichever look-and-feel is the default.
juce::Font oswald (float height)
{
    return Fonts::named ("Oswald", height);
}
} // namespace

ContactSupportWindow::Kv_LF::Kv_LF()
{
    const juce::Colour b (base);
    setColour (juce::ComboBox::backgroundColourId, b);
    setColour (juce::ListBox::backgroundColourId, b);
    setColour (juce::ComboBox::buttonColourId, b);
    setColour (juce::PopupMenu::backgroundColourId, b.brighter (0.03f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, b.brighter (0.3f));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::buttonColourId, b.brighter (0.03f));
}

// Pressed wins over highlighted: a button held down under the mouse gets brightness 0.1, not 0.2.
// At rest the base colour is darkened instead.
juce::Colour ContactSupportWindow::Kv_LF::getInnerColour (bool highlighted, bool down)
{
    const juce::Colour b (base);

    if (down)
        return b.withBrightness (0.1f);

    if (highlighted)
        return b.withBrightness (0.2f);

    return b.darker (0.4f);
}

void ContactSupportWindow::Kv_LF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    fillFramedFace (g, (float) button.getWidth(), (float) button.getHeight(),
                    getInnerColour (shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));
}

juce::Font ContactSupportWindow::Kv_LF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Button text is 40% of the button height, for example 16 px on a 40 px button.
    return oswald ((float) buttonHeight * 0.4f);
}

juce::Typeface::Ptr ContactSupportWindow::Kv_LF::getTypefaceForFont (const juce::Font& font)
{
    return Fonts::getTypefaceForFont (font);
}

ContactSupportWindow::ContactSupportWindow()
    : lookAndFeel (std::make_unique<Kv_LF>())
{
    // setLookAndFeel takes a raw pointer. The unique_ptr keeps the look alive, and the destructor
    // detaches it before the members go.
    setLookAndFeel (lookAndFeel.get());

    // A missing or invalid image leaves logo null, and paint then skips drawing it.
    if (auto image = EmbeddedImages::get ("Kv-logo-white-orange-dot.png"); image.isValid())
    {
        auto drawable = std::make_unique<juce::DrawableImage>();
        drawable->setImage (image);
        logo = std::move (drawable);
    }

    supportButton.setButtonText ("Support");
    supportButton.onClick = [] { ExternalOpener::getInstance().openUrl (WebAddresses::support); };
    addAndMakeVisible (supportButton);
}

ContactSupportWindow::~ContactSupportWindow()
{
    setLookAndFeel (nullptr);
}

void ContactSupportWindow::resized()
{
    const auto w = (double) getWidth();
    const auto h = (double) getHeight();
    // Worked example for a 400×300 window: top = 90, free = 300 − 180 = 120, buttonHeight =
    // min(120, 30) = 30 and x = 140. The button lands at y = 90 + 120 − 30 − 15 = 165, with width
    // 260 − 140 = 120.
    const int top = juce::roundToInt (h * 0.3);
    const int free = juce::jmax (0, getHeight() - 2 * top);
    const int buttonHeight = juce::jmin (free, juce::roundToInt (h * 0.1));
    const int x = juce::roundToInt (w * 0.35);

    supportButton.setBounds (x, top + free - buttonHeight - juce::roundToInt (h * 0.05),
                             juce::roundToInt (w * 0.65) - x, buttonHeight);
}

juce::Rectangle<float> ContactSupportWindow::getLogoBox() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    return { w * 0.4f, h * 0.15f, w * 0.2f, h * 0.2f };
}

juce::Rectangle<int> ContactSupportWindow::getTextBox() const
{
    // The text box is 80% by 30% of the window, centred. The font is 27.5% of the box height, so
    // the two lines that drawFittedText allows take 55% of the box.
    const int boxWidth = (int) ((float) getWidth() * 0.8f);
    const int boxHeight = (int) ((float) getHeight() * 0.3f);
    return { (int) ((float) getWidth() * 0.5f) - boxWidth / 2, (int) ((float) getHeight() * 0.5f) - boxHeight / 2,
             boxWidth, boxHeight };
}

float ContactSupportWindow::getTextHeight() const
{
    return (float) getTextBox().getHeight() * 0.275f;
}

void ContactSupportWindow::paint (juce::Graphics& g)
{
    fillFramedFace (g, (float) getWidth(), (float) getHeight(), juce::Colour (base));

    if (logo != nullptr)
        logo->drawWithin (g, getLogoBox(), juce::RectanglePlacement::centred, 1.0f);

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (oswald (getTextHeight()));
    g.drawFittedText (missingResourceText, getTextBox(), juce::Justification::centredTop, 2);
}
} // namespace corvane::gui
