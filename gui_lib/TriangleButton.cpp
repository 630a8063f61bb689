/*
 * Builds a three-point path from its public fields and hands it to ShapeButton. Changes to those
 * fields show only after updateShape.
 */
#include "gui_lib/TriangleButton.h"

namespace corvane::gui
{
TriangleButton::TriangleButton()
    : juce::ShapeButton ("Triangle", juce::Colours::white, juce::Colours::white, juce::Colours::white)
{
    updateShape();
}

TriangleButton::~TriangleButton() = default;

juce::Path TriangleButton::createTrianglePath() const
{
    juce::Path path;

    if (pointingDown)
    {
        path.startNewSubPath (x, y);
        // With the default fields this gives the points (10, 25), (32.5, 45) and (55, 25).
        path.lineTo (x + width / 2.0f, y + height);
        path.lineTo (x + width, y);
    }
    else
    {
        path.startNewSubPath (x, y + height);
        path.lineTo (x + width / 2.0f, y);
        path.lineTo (x + width, y + height);
    }

    path.closeSubPath();
    return path;
}

void TriangleButton::updateShape()
{
    // These flags resize the button to the path, keep its proportions and draw no shadow.
    setShape (createTrianglePath(), true, true, false);
}
} // namespace corvane::gui
