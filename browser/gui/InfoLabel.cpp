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
            g.drawFittedText (fitText (getText(), font, getWidth()), area, getJustificationType(), 1, 1.0f);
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
