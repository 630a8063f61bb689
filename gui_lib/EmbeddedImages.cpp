/*
 * Serves the files compiled into the GUI through a linear search of the resource table by file
 * name, and keeps one locked, process-wide list of every name that could not be served. getData is
 * the only lookup. get decodes the bytes through JUCE's image cache, and getDrawable builds a new
 * drawable each time. A name with no data is recorded once, by getData; get and getDrawable return
 * early on empty data and record only bytes that fail to decode. The list keeps repeats, one entry
 * per failed request.
 */
#include "gui_lib/EmbeddedImages.h"

#include "LyrnGuiResources.h"

namespace corvane::gui
{
namespace
{
// The lock guards names for every reader and writer below.
struct EmbeddedMisses
{
    juce::CriticalSection lock;
    juce::StringArray names;
};

EmbeddedMisses& embeddedMisses()
{
    // A function-local static is built on first use, and C++ makes that initialisation happen only
    // once.
    static EmbeddedMisses misses;
    return misses;
}

void recordEmbeddedMiss (const juce::String& name)
{
    auto& misses = embeddedMisses();
    const juce::ScopedLock guard (misses.lock);
    misses.names.add (name);
}
} // namespace

EmbeddedImages::Data EmbeddedImages::getData (const juce::String& name)
{
    for (int i = 0; i < LyrnGuiResources::namedResourceListSize; ++i)
    {
        // juce::String's == is case-sensitive, so "refresh_icon.png" does not find
        // "refresh_icon.PNG".
        if (name == LyrnGuiResources::originalFilenames[i])
        {
            Data d;
            // getNamedResource writes the byte count into d.size through its reference parameter.
            d.data = LyrnGuiResources::getNamedResource (LyrnGuiResources::namedResourceList[i], d.size);
            return d;
        }
    }

    recordEmbeddedMiss (name);
    return {};
}

juce::Image EmbeddedImages::get (const juce::String& name)
{
    const auto d = getData (name);

    if (d.isEmpty())
        return {};

    // Cached by the data's address: decoded once, shared by every widget.
    auto image = juce::ImageCache::getFromMemory (d.data, d.size);

    // The data exists but does not decode as an image, so the name counts as not served.
    if (! image.isValid())
        recordEmbeddedMiss (name);

    return image;
}

std::unique_ptr<juce::Drawable> EmbeddedImages::getDrawable (const juce::String& name)
{
    const auto d = getData (name);

    if (d.isEmpty())
        return nullptr;

    auto drawable = juce::Drawable::createFromImageData (d.data, (size_t) d.size);

    if (drawable == nullptr)
        recordEmbeddedMiss (name);

    return drawable;
}

juce::StringArray EmbeddedImages::getMissingNames()
{
    auto& misses = embeddedMisses();
    const juce::ScopedLock guard (misses.lock);
    return misses.names;
}

void EmbeddedImages::clearMissingNames()
{
    auto& misses = embeddedMisses();
    const juce::ScopedLock guard (misses.lock);
    misses.names.clear();
}
} // namespace corvane::gui
