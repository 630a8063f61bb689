#include "core/GuiAssetSource.h"

#include "core/DataFolders.h"
#include "core/StripImageFormat.h"

#include <atomic>

const char* const GuiAssetSource::layerFolders[numLayerFolders] = { "Layer A/", "Layer B/", "Link/", "Offset/" };

GuiAssetSource::GuiAssetSource (juce::String path, bool shouldUseContainer)
    : containerPath (std::move (path)),
      imagesFolder (corvane::getImagesFolder()),
      useContainer (shouldUseContainer)
{
}

GuiAssetSource::~GuiAssetSource() = default;

namespace
{
std::atomic<GuiAssetSource*> replacementInstance { nullptr };
}

GuiAssetSource& GuiAssetSource::getInstance()
{
    if (auto* replacement = replacementInstance.load())
        return *replacement;

    static GuiAssetSource source (corvane::getGuiAssetContainerFile());
    return source;
}

GuiAssetSource::ScopedInstance::ScopedInstance (GuiAssetSource& replacement)
    : previous (replacementInstance.exchange (&replacement))
{
}

GuiAssetSource::ScopedInstance::~ScopedInstance()
{
    replacementInstance.store (previous);
}

void GuiAssetSource::openContainer()
{
    const juce::ScopedLock guard (lock);

    if (opened)
        return;

    opened = true;

    if (containerPath.isEmpty() || ! juce::File::isAbsolutePath (containerPath)
        || ! juce::File (containerPath).existsAsFile())
        return;

    try
    {
        container = std::make_unique<corvane::kvl::CPTFile> (containerPath);
        containerMissing = false;
    }
    catch (const corvane::kvl::Exception& e)
    {
        containerError = e.getMessage();
    }
}

bool GuiAssetSource::isContainerMissing()
{
    openContainer();
    const juce::ScopedLock guard (lock);
    return containerMissing;
}

juce::String GuiAssetSource::getContainerError()
{
    openContainer();
    const juce::ScopedLock guard (lock);
    return containerError;
}

juce::int64 GuiAssetSource::cacheKey (const juce::String& name) const
{
    return (containerPath + "\n" + name).hashCode64();
}

juce::Image GuiAssetSource::getImage (const juce::String& name)
{
    auto image = findImage (name);

    if (! image.isValid())
    {
        const juce::ScopedLock guard (lock);
        missingNames.add (name);
    }

    return image;
}

juce::StringArray GuiAssetSource::getMissingNames()
{
    const juce::ScopedLock guard (lock);
    return missingNames;
}

void GuiAssetSource::clearMissingNames()
{
    const juce::ScopedLock guard (lock);
    missingNames.clear();
}

juce::Image GuiAssetSource::findImage (const juce::String& name)
{
    if (! useContainer)
        return juce::ImageCache::getFromFile (juce::File (imagesFolder + name));

    if (isContainerMissing())
        return {};

    const auto key = cacheKey (name);
    auto image = juce::ImageCache::getFromHashCode (key);

    if (image.isValid())
        return image;

    juce::MemoryBlock data;

    try
    {
        data = container->loadEntry (name);
    }
    catch (const corvane::kvl::Exception&)
    {
        return {};
    }

    if (data.isEmpty())
        return {};

    // Our generated containers hold the strip format; PNG and JPEG entries
    // decode through JUCE.
    image = corvane::StripImageFormat::isStripImage (data.getData(), data.getSize())
                ? corvane::StripImageFormat::decode (data.getData(), data.getSize())
                : juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());

    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);

    return image;
}

juce::Image GuiAssetSource::getLayerImage (const juce::String& name, int index)
{
    if (index < 0 || index >= numLayerFolders)
    {
        const juce::ScopedLock guard (lock);
        missingNames.add (name + " (edit mode " + juce::String (index) + ")");
        return {};
    }

    return getImage (layerFolders[index] + name);
}
