#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace content
{
/** Draws our own editor artwork: knob and switch film strips, keys, buttons,
    displays and the background, under the entry names the editor asks for. */
class ArtPainter
{
public:
    struct Asset
    {
        juce::String name;
        juce::Image image;
    };

    /** Every image of the resource container; layer controls once per layer
        folder ("Layer A/", "Layer B/", "Link/", "Offset/"). */
    static std::vector<Asset> paintAll();

    /** PNG bytes of an image. */
    static juce::MemoryBlock encodePng (const juce::Image& image);
};
} // namespace content
