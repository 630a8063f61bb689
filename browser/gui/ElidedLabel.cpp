/*
 * Fills the background, and unless the editor covers it, draws the text on one line inside the
 * border. The text is at half alpha when disabled, and drawText's last argument elides it.
 */
#include "browser/gui/ElidedLabel.h"

void ElidedLabel::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    g.fillAll (findColour (juce::Label::backgroundColourId));

    if (isBeingEdited())
        return;

    g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (lf.getLabelFont (*this));
    g.drawText (getText(), lf.getLabelBorderSize (*this).subtractedFrom (getLocalBounds()), getJustificationType(), true);
}
