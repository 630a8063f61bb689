/*
 * Wraps the software renderer so that each origin, transform, save and layer call also updates a
 * copy of the user-to-pixel map, kept in current with a stack of saved maps. findFor picks this
 * renderer out of a Graphics, and getDirectTarget hands out the target image and map only outside
 * transparency layers.
 */
#include "gui_lib/ScreenGraphicsContext.h"

namespace corvane::gui
{
ScreenGraphicsContext::ScreenGraphicsContext (const juce::Image& targetImage, juce::Point<int> origin,
                                              const juce::RectangleList<int>& initialClip)
    : juce::LowLevelGraphicsSoftwareRenderer (targetImage, origin, initialClip),
      target (targetImage),
      repainted (initialClip),
      current (juce::AffineTransform::translation (origin))
{
}

ScreenGraphicsContext* ScreenGraphicsContext::findFor (juce::Graphics& g) noexcept
{
    return dynamic_cast<ScreenGraphicsContext*> (&g.getInternalContext());
}

bool ScreenGraphicsContext::getDirectTarget (juce::Image& image, juce::AffineTransform& userToImage) const
{
    if (layers > 0)
        return false;

    image = target;
    userToImage = current;
    return true;
}

// Each mirrors how the renderer itself composes its transform.
void ScreenGraphicsContext::setOrigin (juce::Point<int> o)
{
    juce::LowLevelGraphicsSoftwareRenderer::setOrigin (o);
    // The new offset applies in user space before the older map: after an origin of (10, 20),
    // setOrigin (5, 5) maps user (0, 0) to pixel (15, 25).
    current = juce::AffineTransform::translation (o).followedBy (current);
}

void ScreenGraphicsContext::addTransform (const juce::AffineTransform& t)
{
    juce::LowLevelGraphicsSoftwareRenderer::addTransform (t);
    current = t.followedBy (current);
}

void ScreenGraphicsContext::saveState()
{
    juce::LowLevelGraphicsSoftwareRenderer::saveState();
    saved.push_back (current);
}

void ScreenGraphicsContext::restoreState()
{
    juce::LowLevelGraphicsSoftwareRenderer::restoreState();
    popTransform();
}

void ScreenGraphicsContext::beginTransparencyLayer (float opacity)
{
    juce::LowLevelGraphicsSoftwareRenderer::beginTransparencyLayer (opacity);
    saved.push_back (current);
    ++layers;
}

void ScreenGraphicsContext::endTransparencyLayer()
{
    juce::LowLevelGraphicsSoftwareRenderer::endTransparencyLayer();
    popTransform();
    // Clamped at 0, so an unmatched end leaves the count at zero.
    layers = std::max (0, layers - 1);
}

void ScreenGraphicsContext::popTransform()
{
    // An empty stack keeps the current map.
    if (! saved.empty())
    {
        current = saved.back();
        saved.pop_back();
    }
}
} // namespace corvane::gui
