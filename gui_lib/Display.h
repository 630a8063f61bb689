#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane::gui
{
/** A slider drawn as its value in digits. In drag mode a vertical drag
    changes the value, 10 px per step; in click mode (set by subclasses) a
    click in the upper half steps up and one in the lower half steps down.
    Changes reach the slider's listeners asynchronously. Message thread only. */
class Display : public juce::Slider
{
public:
    Display();
    ~Display() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** The digits' height: half the component's. */
    virtual float getTextHeight();

    void setDragMode (bool shouldDrag) noexcept { dragMode = shouldDrag; }
    bool isInDragMode() const noexcept { return dragMode; }

protected:
    std::unique_ptr<juce::Slider::ScopedDragNotification> dragNotification;
    bool dragMode = true;
    bool clickInUpperHalf = false;
    float glowRadius = 1.5f;
    juce::String text;
    juce::Font font;
    juce::Point<float> mouseDownPosition;
    float valueOnMouseDown = 0.0f;
    juce::Image glowImage;
    juce::Colour glowColour { 0x00000000 };

private:
    JUCE_DECLARE_NON_COPYABLE (Display)
};
} // namespace corvane::gui
