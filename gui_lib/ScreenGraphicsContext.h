#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace corvane::gui
{
/** The software renderer a window paints its repaints with (the look hands it
    to the window's peer), told apart from a paint into an image such as a
    snapshot, which must always show the component as drawn in full. It follows
    the user space's place on the window's pixels, so that a component may copy
    pixels there itself (LiveResizeCache's stretched frames). */
class ScreenGraphicsContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    ScreenGraphicsContext (const juce::Image& target, juce::Point<int> origin, const juce::RectangleList<int>& initialClip);

    /** The renderer g paints with when it paints a window on the screen, else nullptr. */
    static ScreenGraphicsContext* findFor (juce::Graphics& g) noexcept;
    /** The window's pixels and the map from the current user space onto them;
        false inside a transparency layer, which draws elsewhere first. */
    bool getDirectTarget (juce::Image& image, juce::AffineTransform& userToImage) const;
    /** The window's areas this paint repaints, in its pixels. */
    const juce::RectangleList<int>& getRepaintedAreas() const noexcept { return repainted; }

    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;

private:
    // Back to the transform the last save or layer kept.
    void popTransform();

    juce::Image target;
    const juce::RectangleList<int> repainted;
    juce::AffineTransform current;
    std::vector<juce::AffineTransform> saved;
    int layers = 0;
};
} // namespace corvane::gui
