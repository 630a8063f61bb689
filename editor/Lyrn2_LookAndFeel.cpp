#include "editor/Lyrn2_LookAndFeel.h"

#include "gui_lib/Fonts.h"
#include "gui_lib/ReadableText.h"

#include <algorithm>
#include <vector>

namespace
{
// Every channel times the factor, truncated; alpha kept.
juce::Colour scaledChannels (juce::Colour c, float factor)
{
    return juce::Colour ((juce::uint8) ((float) c.getRed() * factor), (juce::uint8) ((float) c.getGreen() * factor),
                         (juce::uint8) ((float) c.getBlue() * factor), c.getAlpha());
}

// Looks that made themselves the default, oldest first (message thread).
std::vector<Lyrn2_LookAndFeel*>& defaultClaims()
{
    static std::vector<Lyrn2_LookAndFeel*> claims;
    return claims;
}
} // namespace

Lyrn2_LookAndFeel::Lyrn2_LookAndFeel()
    : KvJuce_UPB_LookAndFeel (std::make_unique<StyleSheet>())
{
    const auto c2 = getStyleSheet().getBackgroundColour();
    const juce::Colour white (0xffffffff);
    setColourScheme ({ c2, c2, c2, white, white, c2, white, white, white });

    // Each channel v becomes 255 - (255 - v) x 0.5714286: 0xff858585 from 0xff2b2b2b.
    const auto lift = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) * 0.5714286f); };
    setColour (juce::PopupMenu::backgroundColourId, c2);
    setColour (juce::PopupMenu::highlightedBackgroundColourId,
               juce::Colour (lift (c2.getRed()), lift (c2.getGreen()), lift (c2.getBlue()), c2.getAlpha()));
    setColour (juce::PopupMenu::textColourId, white);
    setColour (juce::PopupMenu::highlightedTextColourId, white);
    setColour (juce::PopupMenu::headerTextColourId, white);

    // Only drawing that reads the scheme itself sees this.
    getCurrentColourScheme().setUIColour (ColourScheme::widgetBackground, juce::Colour (0xff1f201f));
}

Lyrn2_LookAndFeel::~Lyrn2_LookAndFeel()
{
    releaseProcessDefault();
}

void Lyrn2_LookAndFeel::makeProcessDefault()
{
    auto& claims = defaultClaims();
    claims.erase (std::remove (claims.begin(), claims.end(), this), claims.end());
    claims.push_back (this);

    // Faces resolved under a look that is not ours stay cached until cleared.
    const bool wasOurs = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (this);

    if (! wasOurs)
        juce::Typeface::clearTypefaceCache();
}

void Lyrn2_LookAndFeel::releaseProcessDefault()
{
    auto& claims = defaultClaims();
    const auto claimed = std::find (claims.begin(), claims.end(), this) != claims.end();
    claims.erase (std::remove (claims.begin(), claims.end(), this), claims.end());

    // Another editor's look, or one set by someone else, stays where it is.
    if (claimed && &juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (claims.empty() ? nullptr : claims.back());
}

void Lyrn2_LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto& sheet = getStyleSheet();
    const auto bounds = button.getLocalBounds().toFloat();

    g.setColour (scaledChannels (sheet.getBackgroundColour(), 0.8f));
    g.fillRect (bounds);

    if (shouldDrawButtonAsDown || button.getToggleState())
        g.setColour (scaledChannels (sheet.getSecondaryColour(), 0.71428573f));
    else if (shouldDrawButtonAsHighlighted)
        g.setColour (scaledChannels (sheet.getSecondaryColour(), 0.4f));
    else
        g.setColour (sheet.getControlColour());

    g.drawRect (bounds, 3.0f);
}

juce::Font Lyrn2_LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The bank browser's 48 px "Clear Loaded Bank" button gave capitals of 15
    // px less a fraction: raised to the least that reads at first open.
    return corvane::gui::ReadableText::atLeastReadable (
        getStyleSheet().getDefaultFont().withHeight (0.8f * ((float) buttonHeight * 0.8f) * 0.85f));
}

juce::Font Lyrn2_LookAndFeel::getLabelFont (juce::Label&)
{
    return corvane::gui::Fonts::named ("Sintony", labelFontHeight);
}
