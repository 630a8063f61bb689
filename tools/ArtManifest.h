#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace content
{
/** Every image of the editor that we draw: one row per image, with the size
    and frame count the editor cuts it by. The painter draws from these rows
    and checks each picture against its row; the tests read them.

    Frames are stacked vertically: a strip of n frames is width x (height x n). */
class ArtManifest
{
public:
    /** How the editor cuts the image. */
    enum class Cut
    {
        single,          // one picture
        filmStrip,       // frame k shows value k
        thumb,           // one square thumb that travels along a slider
        halves,          // off = frame 0, on = frame 1
        quarters,        // off = frame 0, on = frame 1; frames 2 and 3 hovered and pressed
        quartersOnFourth // off = frame 0, on = frame 3 (pressed)
    };

    enum class Place
    {
        container, // in data.cpt2, read through the GUI asset source
        embedded   // compiled into the GUI library as PNG
    };

    /** What the painter draws for the row. */
    enum class Look
    {
        knob, fader, display, toggle, led, lever, widthIcon, lock, key, rangeHandle,
        resizeIcon, background, voicesLabel, logo, glyph
    };

    struct Entry
    {
        juce::String name;           // as the editor asks for it: "Layer B/sync.png", "refresh_icon.PNG"
        int width = 0, height = 0;   // one frame
        int frames = 1;
        Cut cut = Cut::single;
        juce::Colour tint;
        Place place = Place::container;
        juce::String labelParameter; // frame k prints this parameter's value text for its k-th value
        Look look = Look::glyph;
        juce::String text;           // what the look prints or shows (button letters, a glyph's name)
        juce::StringArray labels;    // fixed frame labels, for displays that show no parameter
        juce::String box;            // the box of the layout it is drawn in, 1:1, when there is one only

        int getStripHeight() const noexcept { return height * frames; }
        bool isLabelled() const { return labelParameter.isNotEmpty() || ! labels.isEmpty(); }
    };

    /** The four layer image folders, by edit mode, and the colour each is drawn in. */
    static constexpr int numLayerFolders = 4;
    static const char* const layerFolders[numLayerFolders];
    static const juce::Colour layerTints[numLayerFolders];

    /** Every row, in a fixed order; layer images once per layer folder. */
    static const std::vector<Entry>& getEntries();

    /** The row of that name, or nullptr. */
    static const Entry* find (const juce::String& name);

    /** The offset inside a frame of the strip, for frame k. */
    static juce::Rectangle<int> getFrame (const Entry& entry, int k);
};
} // namespace content
