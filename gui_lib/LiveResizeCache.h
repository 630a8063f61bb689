#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace corvane::gui
{
/** A component's drawing kept at the size it is shown (as JUCE's buffered
    image keeps it), which also carries a window through a live resize: for
    each new size the window paints while the size is still changing, the last
    drawing is stretched to it (nearest pixel) instead of the whole component
    being drawn again. Once the size has held still for settleMilliseconds the
    component is drawn in full at its new size, so every still frame is the
    full drawing. Paints into images (snapshots) are always drawn in full.

    A repaint of part of the component redraws only the pixels it needs, which
    are not quite the full drawing where a scaled image crosses the part's
    edges (JUCE steps through the source from where a row's run starts, so the
    same pixel comes out a level apart, and by more along sharp lines). The rows
    drawn so are drawn again whole once no part has been repainted for
    settleMilliseconds (and the window repaints the owner whole where a sibling
    drawn over it meets them): a still frame is exactly the full drawing,
    whatever repaints came before it.

    Given an opaque background, the drawing is kept over it without alpha: the
    owner then covers its bounds, and the copies to the screen are plain
    pixel copies (the owner's parent shows that colour under it anyway).

    The owner takes it with setCachedComponentImage; it holds at most the
    drawing and, during a resize, one stretched copy, and frees the copy when
    the size settles. Message thread. */
class LiveResizeCache : public juce::CachedComponentImage,
                        private juce::Timer
{
public:
    explicit LiveResizeCache (juce::Component& owner, juce::Colour background = juce::Colours::transparentBlack);
    ~LiveResizeCache() override;

    /** Call when the owner's size on the screen changes (its scale). While the
        owner is showing and has been drawn, the next paints stretch that
        drawing until the size has held still. */
    void sizeChanging();

    /** Whether paints for the screen stretch the last drawing now. */
    bool isStretching() const noexcept { return stretching; }

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    static constexpr int settleMilliseconds = 200;

private:
    void timerCallback() override;
    // Whether a visible sibling drawn after the owner meets any of these areas (the owner's space).
    bool isCovered (const juce::RectangleList<int>& areas) const;
    // The drawing onto g at imageBounds' size: its own pixels, or stretched to it.
    void copyToWindow (juce::Graphics&, float scale, juce::Rectangle<int> imageBounds);
    // One row as ARGB words (onto the window's pixels or the stretched copy): through the column table, or as it is.
    void copyRow (juce::uint8* target, const juce::uint8* source, int firstColumn, int count, int sourceStride) const noexcept;
    static void copyRow (juce::uint8* target, const juce::uint8* source, int count, int sourceStride) noexcept;

    juce::Component& owner;
    const juce::Colour background;
    const bool opaque;
    juce::Image pixels, image, stretched;
    juce::RectangleList<int> validArea;
    // Rows of the kept pixels drawn only in part since they were last drawn whole.
    juce::RectangleList<int> partRows;
    float lastScale = 1.0f;
    bool wholeRows = false;
    std::vector<int> columns, rows;
    bool stretching = false;
    void* gravitySetFor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveResizeCache)
};
} // namespace corvane::gui
