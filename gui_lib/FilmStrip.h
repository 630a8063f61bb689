#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace corvane::gui
{
/** A film strip cut into its frames: frames side by side (horizontal) or
    stacked, each frame (strip width / count) x height or width x (strip
    height / count), integer division dropping any remainder. The frames are
    cut once, as views of the shared strip, so drawing one copies and decodes
    nothing. An invalid strip or a count below 1 has no frames. */
class FilmStrip
{
public:
    FilmStrip() = default;
    FilmStrip (juce::Image strip, int frameCount, bool horizontal);

    bool hasFrames() const noexcept { return ! frames.empty(); }
    int getNumFrames() const noexcept { return (int) frames.size(); }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }
    bool isHorizontal() const noexcept { return horizontal; }
    const juce::Image& getImage() const noexcept { return image; }

    /** The frame for a proportion 0..1 of a range: (count - 1) x proportion
        truncated, within 0..count - 1; -1 when there are no frames. A hair
        of tolerance keeps a value that lands on a frame from falling to the
        one below through rounding. */
    static int frameIndex (int frameCount, double proportion) noexcept;

    /** Where frame index lies in the strip. */
    juce::Rectangle<int> getFrameArea (int index) const noexcept;

    /** Draws frame index (nothing for one out of range) stretched over the area. */
    void drawFrame (juce::Graphics& g, int index, juce::Rectangle<float> area) const;

    /** Draws a one-frame strip as a thumb travelling along a slider of that
        size: a square of the height moving right (horizontal), or of the
        width moving up, with the proportion 0..1. */
    void drawThumb (juce::Graphics& g, int width, int height, double proportion) const;

private:
    juce::Image image;
    bool horizontal = false;
    int frameWidth = 0, frameHeight = 0;
    std::vector<juce::Image> frames;
};
} // namespace corvane::gui
