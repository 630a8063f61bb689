#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** Dims what lies below it: black at `opacity`, in a rounded rectangle over
    the whole component. The owner sets both values. */
class TranslucentOverlay : public juce::Component
{
public:
    TranslucentOverlay();
    ~TranslucentOverlay() override;

    void paint (juce::Graphics& g) override;

    float opacity = 0.0f;
    float cornerSize = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE (TranslucentOverlay)
};
} // namespace corvane::gui
