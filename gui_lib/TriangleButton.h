#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** A white triangular arrow button, pointing up unless told otherwise. An
    owner that wants it pointing down sets pointingDown and calls
    updateShape(). Message thread only. */
class TriangleButton : public juce::ShapeButton
{
public:
    TriangleButton();
    ~TriangleButton() override;

    /** The triangle within (x, y, width, height): apex at the top centre, or
        at the bottom centre when pointing down. */
    juce::Path createTrianglePath() const;

    /** Sets the button's shape from createTrianglePath(), resizing the button to it. */
    void updateShape();

    bool pointingDown = false;
    float x = 10.0f, y = 25.0f, width = 45.0f, height = 20.0f;

private:
    JUCE_DECLARE_NON_COPYABLE (TriangleButton)
};
} // namespace corvane::gui

/** The same button under the name the browser's save panel uses. */
using TriangleButton = corvane::gui::TriangleButton;
