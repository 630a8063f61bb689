/*
 * Paints its whole bounds as one black rounded rectangle, with alpha and corner radius taken from
 * the owner's fields.
 */
#include "gui_lib/TranslucentOverlay.h"

namespace corvane::gui
{
TranslucentOverlay::TranslucentOverlay() = default;
TranslucentOverlay::~TranslucentOverlay() = default;

void TranslucentOverlay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (opacity));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSize);
}
} // namespace corvane::gui
