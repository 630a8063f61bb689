#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::gui
{
/** The files compiled into the GUI (logos and icons as PNG, icons as SVG
    text, typefaces), looked up by file name: "refresh_icon.PNG", "gear.svg".

    Every name that cannot be served is recorded, so that a test can fail on
    any image a widget asked for and did not get. */
class EmbeddedImages
{
public:
    /** The embedded PNG of that name, decoded once into JUCE's image cache;
        an invalid image when there is none. */
    static juce::Image get (const juce::String& name);

    /** A new drawable from the embedded SVG of that name (new each time: the
        buttons recolour theirs); nullptr when there is none. */
    static std::unique_ptr<juce::Drawable> getDrawable (const juce::String& name);

    /** The bytes of the embedded file of that name; empty when there is none. */
    struct Data
    {
        const char* data = nullptr;
        int size = 0;

        bool isEmpty() const noexcept { return data == nullptr || size <= 0; }
    };

    static Data getData (const juce::String& name);

    /** Every name asked for that could not be served, in the order asked. */
    static juce::StringArray getMissingNames();
    static void clearMissingNames();
};
} // namespace corvane::gui
