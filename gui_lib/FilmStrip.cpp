/*
 * Cuts a strip image into frame views once, at construction, and maps a proportion to a frame
 * index. Widgets then draw one frame over an area, or a one-frame strip as a moving thumb.
 */
#include "gui_lib/FilmStrip.h"

#include <cmath>

namespace corvane::gui
{
FilmStrip::FilmStrip (juce::Image strip, int frameCount, bool isHorizontal)
    : image (std::move (strip)), horizontal (isHorizontal)
{
    if (! image.isValid() || frameCount < 1)
        return;

    // A horizontal 645x64 strip of 10 frames gives frames of 64x64, and the last 5 columns are
    // never used.
    frameWidth = horizontal ? image.getWidth() / frameCount : image.getWidth();
    frameHeight = horizontal ? image.getHeight() : image.getHeight() / frameCount;

    // More frames than pixels (say 100 frames in a 64-wide strip) gives a zero width, and so no
    // frames.
    if (frameWidth <= 0 || frameHeight <= 0)
        return;

    frames.reserve ((size_t) frameCount);

    for (int k = 0; k < frameCount; ++k)
        frames.push_back (image.getClippedImage (getFrameArea (k)));
}

int FilmStrip::frameIndex (int frameCount, double proportion) noexcept
{
    if (frameCount < 1)
        return -1;

    if (! std::isfinite (proportion))
        proportion = 0.0;

    // With 5 frames, 0.75 gives 4 x 0.75 = 3, so frame 3. 0.7499999 gives 2.9999996, which the
    // tolerance lifts to 3 as well. NaN maps to frame 0, and values outside 0..1 clamp to the end
    // frames.
    return juce::jlimit (0, frameCount - 1, (int) ((frameCount - 1) * proportion + 1.0e-6));
}

juce::Rectangle<int> FilmStrip::getFrameArea (int index) const noexcept
{
    return horizontal ? juce::Rectangle<int> (index * frameWidth, 0, frameWidth, frameHeight)
                      : juce::Rectangle<int> (0, index * frameHeight, frameWidth, frameHeight);
}

void FilmStrip::drawFrame (juce::Graphics& g, int index, juce::Rectangle<float> area) const
{
    if (index >= 0 && index < getNumFrames())
        g.drawImage (frames[(size_t) index], area);
}
void FilmStrip::drawThumb (juce::Graphics& g, int width, int height, double proportion) const
{
    if (! hasFrames())
        return;

    // With a horizontal strip, width 200, height 40 and proportion 0.5, the 40x40 square starts at
    // x = 80. With a vertical strip, proportion 1 puts the square at the top and 0 at the bottom.
    // Only frame 0 is drawn.
    proportion = std::isfinite (proportion) ? juce::jlimit (0.0, 1.0, proportion) : 0.0;
    const auto square = horizontal ? juce::Rectangle<float> ((float) ((width - height) * proportion), 0.0f, (float) height, (float) height)
                                   : juce::Rectangle<float> (0.0f, (float) ((height - width) * (1.0 - proportion)), (float) width, (float) width);
    drawFrame (g, 0, square);
}
} // namespace corvane::gui
