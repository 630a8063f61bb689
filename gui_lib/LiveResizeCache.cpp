#include "gui_lib/LiveResizeCache.h"

#include "gui_lib/MappedImageType.h"
#include "gui_lib/ScreenGraphicsContext.h"
#include "gui_lib/WindowResizeGravity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvane::gui
{
LiveResizeCache::LiveResizeCache (juce::Component& ownerToCache, juce::Colour backgroundColour)
    : owner (ownerToCache), background (backgroundColour), opaque (backgroundColour.isOpaque() || ownerToCache.isOpaque())
{
}

LiveResizeCache::~LiveResizeCache()
{
    stopTimer();
}

void LiveResizeCache::sizeChanging()
{
    if (image.isNull() || ! owner.isShowing())
        return;

    // The window's pixels kept through its resizes: the stretched frame is then drawn once a step.
    if (auto* peer = owner.getPeer(); peer != nullptr && peer->getNativeHandle() != gravitySetFor)
        if (WindowResizeGravity::keepContentsOnResize (peer->getNativeHandle()))
            gravitySetFor = peer->getNativeHandle();

    stretching = true;
    startTimer (settleMilliseconds);
}

void LiveResizeCache::timerCallback()
{
    stopTimer();

    if (stretching)
    {
        stretching = false;
        stretched = {};
        columns = {};
        rows = {};
        owner.repaint();
        return;
    }

    if (partRows.isEmpty())
        return;

    // Held still after repaints of parts: their rows again, whole.
    wholeRows = true;
    juce::RectangleList<int> areas;

    for (const auto& pixelRows : partRows)
    {
        const auto area = pixelRows.toFloat().transformedBy (juce::AffineTransform::scale (1.0f / lastScale)).getSmallestIntegerContainer();
        invalidate (area); // also while the owner is hidden, when repaint() does nothing
        areas.add (area);
    }

    partRows.clear();
    auto* parent = owner.getParentComponent();

    // What lies over the kept drawing (an editor's resize corner) comes out a shade different
    // when the window repaints only a part of itself: where it meets those rows, the window
    // repaints all of the owner (the rest is a copy).
    if (parent != nullptr && isCovered (areas))
    {
        parent->repaint (owner.getBoundsInParent());
        return;
    }

    for (const auto& area : areas)
        owner.repaint (area);
}

bool LiveResizeCache::isCovered (const juce::RectangleList<int>& areas) const
{
    auto* parent = owner.getParentComponent();

    for (int i = parent->getIndexOfChildComponent (&owner) + 1; i < parent->getNumChildComponents(); ++i)
    {
        auto* above = parent->getChildComponent (i);

        if (! above->isVisible())
            continue;

        for (const auto& area : areas)
            if (owner.getLocalArea (parent, above->getBoundsInParent()).intersects (area))
                return true;
    }

    return false;
}

void LiveResizeCache::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto compBounds = owner.getLocalBounds();
    const auto imageBounds = compBounds * scale;

    if (imageBounds.isEmpty())
        return;

    if (stretching && image.isValid() && image.getBounds() != imageBounds && ScreenGraphicsContext::findFor (g) != nullptr)
    {
        copyToWindow (g, scale, imageBounds);
        return;
    }

    if (image.isNull() || image.getBounds() != imageBounds)
    {
        // The pixels are kept for the largest size of a resize: a step back and forth
        // allocates nothing (freed blocks of this size would stay with the allocator).
        const auto area = (int64_t) imageBounds.getWidth() * imageBounds.getHeight();

        if (pixels.getWidth() < imageBounds.getWidth() || pixels.getHeight() < imageBounds.getHeight()
            || area * 2 < (int64_t) pixels.getWidth() * pixels.getHeight())
            pixels = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, imageBounds.getWidth(), imageBounds.getHeight(), true,
                                  MappedImageType());

        image = pixels.getClippedImage (imageBounds);
        validArea.clear();
        partRows.clear();
    }

    if (! validArea.containsRectangle (compBounds))
    {
        // Clipped to what is invalid in whole pixels: valid areas excluded through the scale
        // would leave slivers along their edges, and every component under a sliver would draw.
        juce::RectangleList<int> invalid (compBounds);
        invalid.subtract (validArea);
        juce::RectangleList<int> pixelsToDraw;
        bool drawsParts = false;

        for (const auto& area : invalid)
        {
            const auto part = area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
            const auto whole = part.withX (imageBounds.getX()).withWidth (imageBounds.getWidth());

            // Not overlapping: a pixel in two of the rectangles would be drawn over twice.
            if (wholeRows || (part.getX() <= whole.getX() && part.getRight() >= whole.getRight()))
            {
                pixelsToDraw.add (whole);
                partRows.subtract (whole);
            }
            else
            {
                pixelsToDraw.add (part);
                partRows.add (whole);
                drawsParts = true;
            }
        }

        juce::Graphics imageGraphics (image);
        auto& context = imageGraphics.getInternalContext();
        context.clipToRectangleList (pixelsToDraw);
        context.addTransform (juce::AffineTransform::scale (scale));

        if (! owner.isOpaque())
        {
            context.setFill (background);
            context.fillRect (compBounds, true);
            context.setFill (juce::Colours::black);
        }

        owner.paintEntireComponent (imageGraphics, true);

        // Counted from the last repaint of a part; copies alone do not put it off.
        if (drawsParts && ! stretching)
            startTimer (settleMilliseconds);
    }

    validArea = compBounds;
    lastScale = scale;
    wholeRows = false;

    copyToWindow (g, scale, imageBounds);
}

void LiveResizeCache::copyToWindow (juce::Graphics& g, float scale, juce::Rectangle<int> imageBounds)
{
    const int width = imageBounds.getWidth(), height = imageBounds.getHeight();
    const bool stretch = width != image.getWidth() || height != image.getHeight();
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);

    // For a stretch, the source column of each target pixel, as a byte offset, and the source row of each row.
    if (stretch)
    {
        columns.resize ((size_t) width);
        rows.resize ((size_t) height);

        for (int x = 0; x < width; ++x)
            columns[(size_t) x] = from.pixelStride * std::min (from.width - 1, (int) (((int64_t) x * 2 + 1) * from.width / ((int64_t) width * 2)));

        for (int y = 0; y < height; ++y)
            rows[(size_t) y] = std::min (from.height - 1, (int) (((int64_t) y * 2 + 1) * from.height / ((int64_t) height * 2)));
    }

    // An opaque drawing goes straight onto the window's pixels where nothing lies between.
    if (auto* screen = ScreenGraphicsContext::findFor (g); screen != nullptr && opaque && owner.getAlpha() >= 1.0f)
    {
        juce::Image window;
        juce::AffineTransform userToWindow;

        if (screen->getDirectTarget (window, userToWindow) && window.getFormat() == juce::Image::ARGB)
        {
            const auto toWindow = juce::AffineTransform::scale (1.0f / scale).followedBy (userToWindow);

            // The renderer's own test for a plain copy: unscaled within a pixel per 500.
            const auto unscaled = [] (float f) { return std::abs (f - 1.0f) < 0.002f; };

            if (unscaled (toWindow.mat00) && unscaled (toWindow.mat11) && toWindow.mat01 == 0.0f && toWindow.mat10 == 0.0f)
            {
                const auto origin = juce::Point<float> (toWindow.getTranslationX(), toWindow.getTranslationY()).roundToInt();
                const auto clip = (g.getClipBounds().toFloat().transformedBy (userToWindow).getSmallestIntegerContainer())
                                      .getIntersection (window.getBounds())
                                      .getIntersection (imageBounds.withPosition (origin));

                // Only the areas being repainted: the clip's bounds may span far between two of them.
                for (const auto& repainted : screen->getRepaintedAreas())
                {
                    const auto area = clip.getIntersection (repainted);

                    if (area.isEmpty())
                        continue;

                    const juce::Image::BitmapData to (window, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                                      juce::Image::BitmapData::writeOnly);

                    for (int y = 0; y < area.getHeight(); ++y)
                    {
                        const int row = area.getY() - origin.y + y;
                        auto* target = to.getLinePointer (y);

                        if (stretch)
                            copyRow (target, from.getLinePointer (rows[(size_t) row]), area.getX() - origin.x, area.getWidth(), from.pixelStride);
                        else
                            copyRow (target, from.getPixelPointer (area.getX() - origin.x, row), area.getWidth(), from.pixelStride);
                    }
                }

                return;
            }
        }
    }

    // Back through the inverse of the scale: an untransformed copy of the pixels.
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));

    if (! stretch)
    {
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale), false);
        return;
    }

    // A stretch elsewhere through one copy, in the window's format (the rows as copied onto it),
    // grown to the largest size of this resize and reused for every step.
    if (stretched.getWidth() < width || stretched.getHeight() < height)
        stretched = juce::Image (juce::Image::ARGB, std::max (width, stretched.getWidth()),
                                 std::max (height, stretched.getHeight()), false, MappedImageType());

    {
        const juce::Image::BitmapData to (stretched, 0, 0, width, height, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
            copyRow (to.getLinePointer (y), from.getLinePointer (rows[(size_t) y]), 0, width, from.pixelStride);
    }

    g.drawImageTransformed (stretched.getClippedImage ({ width, height }), juce::AffineTransform::scale (1.0f / scale), false);
}

namespace
{
// An RGB pixel read as one word (the kept pixels are mapped with a spare word after
// the last one) and made opaque: little-endian B, G, R and the next byte as alpha.
inline juce::uint32 opaqueWordAt (const juce::uint8* rgb) noexcept
{
    static_assert (JUCE_LITTLE_ENDIAN, "pixels are read as little-endian words");
    juce::uint32 word;
    std::memcpy (&word, rgb, sizeof (word));
    return word | 0xff000000u;
}

inline void storeWord (juce::uint8* pixel, juce::uint32 word) noexcept
{
    std::memcpy (pixel, &word, sizeof (word));
}
} // namespace

void LiveResizeCache::copyRow (juce::uint8* target, const juce::uint8* source, int count, int sourceStride) noexcept
{
    if (sourceStride == 4)
        std::memcpy (target, source, (size_t) std::max (0, count) * 4);
    else
        for (int x = 0; x < count; ++x)
            storeWord (target + 4 * x, opaqueWordAt (source + 3 * x));
}

void LiveResizeCache::copyRow (juce::uint8* target, const juce::uint8* source, int firstColumn, int count, int sourceStride) const noexcept
{
    const auto* column = columns.data() + firstColumn;

    if (sourceStride == 4)
        for (int x = 0; x < count; ++x)
            std::memcpy (target + 4 * x, source + column[x], 4);
    else
        for (int x = 0; x < count; ++x)
            storeWord (target + 4 * x, opaqueWordAt (source + column[x]));
}

bool LiveResizeCache::invalidateAll()
{
    validArea.clear();
    return true;
}

bool LiveResizeCache::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void LiveResizeCache::releaseResources()
{
    image = {};
    pixels = {};
    stretched = {};
    validArea.clear();
}
} // namespace corvane::gui
