/*
 * Supplies the dialogue's colours and named fonts, and draws its buttons and popup menu rows.
 * drawPopupMenuItem lays out each row as an icon square on the left, then the label, an optional
 * submenu arrow at the right edge and a smaller right-aligned shortcut.
 */
#include "gui_lib/DialogLF.h"

#include "gui_lib/Fonts.h"

namespace corvane::gui
{
DialogLF::DialogLF()
{
    setColour (juce::ComboBox::backgroundColourId, background);
    setColour (juce::ListBox::backgroundColourId, background);
    setColour (juce::ComboBox::buttonColourId, background);
    setColour (juce::PopupMenu::backgroundColourId, background.brighter (0.03f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, background.brighter (0.3f));
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    setColour (juce::TextButton::buttonColourId, background.brighter (0.03f));
    setColour (juce::ScrollBar::thumbColourId, accent);
}

juce::Typeface::Ptr DialogLF::getTypefaceForFont (const juce::Font& font)
{
    return Fonts::getTypefaceForFont (font);
}

juce::Font DialogLF::getTextButtonFont (juce::TextButton&, int)   { return Fonts::named ("Oswald", 24.0f); }
juce::Font DialogLF::getLabelFont (juce::Label&)                  { return Fonts::named ("Oswald", 24.0f); }
juce::Font DialogLF::getPopupMenuFont()                           { return Fonts::named ("Sintony", 14.0f); }

juce::Font DialogLF::getComboBoxFont (juce::ComboBox& box)
{
    // The dropdown's font is as tall as the box itself.
    return Fonts::named ("Oswald", (float) box.getHeight());
}

void DialogLF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                     bool highlighted, bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();

    // Pressed and hover states fill flat at a fixed brightness of the given colour. At rest the
    // fill is a vertical gradient, from brightness 0.22 at the top to a darker shade at the
    // bottom. Every state then gets the same 1 px outline.
    if (down)
        g.setColour (colour.withBrightness (0.1f));
    else if (highlighted)
        g.setColour (colour.withBrightness (0.3f));
    else
        g.setGradientFill (juce::ColourGradient (colour.withBrightness (0.22f), 0.0f, 0.0f,
                                                 colour.darker (0.4f), 0.0f, bounds.getHeight(), false));

    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);
}

void DialogLF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                  bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                  const juce::String& text, const juce::String& shortcutKeyText,
                                  const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    // A separator is two 1 px lines, dark above light, inset 5 px at each side. For a 10 px row
    // they sit at y 4 and 5.
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);
    auto colour = textColour;

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    // Inactive items keep their current colour, highlighted or not, at 30% of its alpha.
    if (! isActive)
        colour = colour.withMultipliedAlpha (0.3f);

    g.setColour (colour);

    auto font = getPopupMenuFont();
    // The font is capped so that row height is 1.3 times the font height. A 13 px row caps it at
    // 10 px, and the 14 px Sintony is kept only on rows of 18.2 px or more.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // The icon area is a square as wide as the row is high, inset on each side by that height over
    // 2.5. It is cut from r, so the text starts to its right even when there is no icon. For a 20
    // px r this gives a 4 px dot.
    const auto iconArea = r.removeFromLeft (juce::jmin (r.getWidth(), r.getHeight()))
                              .reduced ((int) ((float) r.getHeight() / 2.5f)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        // A dropdown's current choice.
        g.setColour (accent);
        g.fillEllipse (iconArea);
        // Restores the item colour after the accent dot, so a submenu arrow is not drawn in the
        // accent.
        g.setColour (colour);
    }

    if (hasSubMenu)
    {
        // The arrow scales with the font: its height is 60% of the ascent and its width 60% of
        // that. It points right at r's right edge and is centred on the row.
        const auto arrowHeight = 0.6f * font.getAscent();
        const auto arrowWidth = 0.6f * arrowHeight;
        const auto x = (float) r.getRight() - arrowWidth;
        const auto halfHeight = (float) r.getCentreY();

        juce::Path arrow;
        arrow.addTriangle (x, halfHeight - arrowHeight * 0.5f,
                           x + arrowWidth, halfHeight,
                           x, halfHeight + arrowHeight * 0.5f);
        g.fillPath (arrow);
    }

    g.setColour (colour);
    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        // The shortcut shares r with the label and is drawn right-aligned at 75% height and 95%
        // width.
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
} // namespace corvane::gui
