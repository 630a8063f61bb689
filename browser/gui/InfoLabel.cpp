#include "browser/gui/InfoLabel.h"

#include "gui_lib/KvJuce_UPB_LookAndFeel.h"

#include <cmath>

InfoLabel::InfoLabel()
{
    // The bar is only 10 px wider than the text: an inset on the left alone
    // keeps a short tag from being cut.
    setBorderSize ({ 1, 5, 1, 0 });
}

int InfoLabel::getPillWidth() const
{
    const auto text = getText();

    if (text.isEmpty())
        return 0;

    return (int) ((getFont().getStringWidthFloat (text) + 10.0f) * browserFontScale);
}

juce::String InfoLabel::fitText (const juce::String& text, const juce::Font& font, int width)
{
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (text));

    if (width >= textWidth)
        return text;

    // A text narrower than its character count in pixels averages 0 per
    // character: count each as one pixel rather than divide by nothing.
    const int average = juce::jmax (1, textWidth / juce::jmax (1, text.length()));
    return text.substring (0, juce::jmax (0, width / average - 3)) + "...";
}

void InfoLabel::paint (juce::Graphics& g)
{
    auto* lf = dynamic_cast<KvJuce_UPB_LookAndFeel*> (&getLookAndFeel());

    if (lf == nullptr)
        return;

    const auto control = lf->getStyleSheet().getControlColour();
    const auto brighten = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0 - (255.0 - c) * 0.9090909); };
    g.setColour (juce::Colour (brighten (control.getRed()), brighten (control.getGreen()), brighten (control.getBlue()),
                               control.getAlpha()));
    const auto h = (float) getHeight();
    g.fillRect (juce::Rectangle<float> (0.0f, 0.15f * h, (float) getPillWidth(), 0.7f * h));

    if (! hideText)
        drawInfoText (g);
}

void InfoLabel::drawInfoText (juce::Graphics& g)
{
    g.setColour (findColour (juce::Label::backgroundColourId));
    g.fillRect (getLocalBounds().expanded (1));
    const float alpha = isEnabled() ? 1.0f : 0.5f;

    if (! isBeingEdited())
    {
        const auto font = getFont();
        g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        auto area = getBorderSize().subtractedFrom (getLocalBounds());

        if (multiLine)
        {
            area = area.withTop (area.getBottom() - (int) (0.85f * (float) area.getHeight()));
            const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
            g.drawFittedText (getText(), area, getJustificationType(), lines, 1.0f);
        }
        else
        {
            // On the bar: from the capitals' top to the descenders' foot,
            // centred on it, within four fifths of it. The line centred in the whole
            // label, with a font taller than the bar, hung its descenders
            // below the bar and out of the label.
            const auto h = (float) getHeight();
            const auto bar = area.toFloat().withY (0.15f * h).withHeight (0.7f * h);
            juce::GlyphArrangement sample;
            sample.addLineOfText (font.withHeight (100.0f), "Hg", 0.0f, 0.0f);
            juce::Path ink;
            sample.createPath (ink);
            const auto capTop = -ink.getBounds().getY() / 100.0f, foot = ink.getBounds().getBottom() / 100.0f;
            const auto fitted = font.withHeight (juce::jmin (font.getHeight(), 0.8f * bar.getHeight() / juce::jmax (0.1f, capTop + foot)));
            const auto baseline = bar.getCentreY() + 0.5f * (capTop - foot) * fitted.getHeight();
            g.setFont (fitted);
            g.drawSingleLineText (fitText (getText(), fitted, getWidth()), area.getX(), juce::roundToInt (baseline));
        }

        g.setColour (findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (isEnabled())
    {
        g.setColour (findColour (juce::Label::outlineColourId));
    }

    g.drawRect (getLocalBounds());
}

void InfoLabel::mouseEnter (const juce::MouseEvent& e)
{
    if (hoverCallbacksEnabled && onMouseEnter != nullptr)
        onMouseEnter();

    juce::Label::mouseEnter (e);
}

void InfoLabel::mouseExit (const juce::MouseEvent& e)
{
    if (hoverCallbacksEnabled && onMouseExit != nullptr)
        onMouseExit();

    juce::Label::mouseExit (e);
}
