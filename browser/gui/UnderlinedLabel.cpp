/*
 * Draws the label normally, then a thick line on its bottom edge.
 */
#include "browser/gui/UnderlinedLabel.h"

void UnderlinedLabel::paint (juce::Graphics& g)
{
    getLookAndFeel().drawLabel (g, *this);

    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (findColour (juce::Label::textColourId));
    // The line is centred on the bottom edge, so only its upper half shows.
    g.drawLine (0.0f, h, 0.8f * w, h, 0.2f * h);
}
