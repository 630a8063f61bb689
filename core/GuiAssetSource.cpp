/*
 * Serves editor images by name, either from a container file or, without it, from loose files
 * under the images folder. getImage goes through findImage, which opens the container on first
 * use, tries JUCE's process-wide image cache, then loads and decodes the bytes and caches a valid
 * result; every failed request is appended to missingNames. decodeImage accepts only the strip
 * format and PNGs whose chunks fit inside the bytes. One critical section guards the open state,
 * the error text and the missing-name list.
 */
#include "core/GuiAssetSource.h"

#include "core/DataFolders.h"
#include "core/StripImageFormat.h"

#include <png.h>

#include <atomic>
#include <cstring>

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

// exchange keeps whatever was current, null or an outer replacement, so nested instances unwind
// correctly when destroyed in reverse order.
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

    // Set before the checks, so a missing or relative path is not checked again: containerMissing
    // keeps its initial true and containerError stays empty.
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
    // The container path keeps two sources on different containers apart in JUCE's global image
    // cache.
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

namespace
{
bool isPng (const void* data, size_t size) noexcept
{
    return size >= 8 && std::memcmp (data, "\x89PNG\r\n\x1a\n", 8) == 0;
}

// libpng allocates a chunk's buffer from its stated length before reading it
// (up to 2 GB): every chunk up to the end chunk must lie within the bytes.
bool chunksLieWithin (const void* data, size_t size) noexcept
{
    const auto* p = static_cast<const juce::uint8*> (data);

    // Each chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC, hence 12
    // bytes of overhead. With size 100: at 8, a length of 13 fits since 13 is at most 80, and at
    // moves to 33; at never passes size, so size - at cannot wrap.
    for (size_t at = 8; size - at >= 12;)
    {
        const size_t length = ((size_t) p[at] << 24) | ((size_t) p[at + 1] << 16) | ((size_t) p[at + 2] << 8) | p[at + 3];

        if (length > size - at - 12)
            return false;

        if (std::memcmp (p + at + 4, "IEND", 4) == 0)
            return true;

        at += length + 12;
    }

    return false;
}

// libpng's own memory reader and error handling: JUCE's PNG glue jumps back
// into a returned frame on the first libpng error, and crashes.
juce::Image decodePng (const void* data, size_t size)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;

    if (! png_image_begin_read_from_memory (&png, data, size))
        return {};

    const bool hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // In 64 bits at four bytes per pixel. For a 1,000-byte file the second bound allows 1,000 ×
    // 1,032 × 32 = 33,024,000 bytes, about 8.3 million pixels.
    const auto decodedBytes = (juce::uint64) png.width * png.height * 4;

    // Deflate expands at most 1032 times and a pixel takes at least one bit,
    // so a header claiming more than that is refused before any allocation.
    if (decodedBytes > (juce::uint64) corvane::StripImageFormat::maxDecodedBytes
        || decodedBytes > (juce::uint64) size * 1032 * 32)
    {
        png_image_free (&png);
        return {};
    }

    png.format = PNG_FORMAT_BGRA;
    juce::HeapBlock<juce::uint8> pixels ((size_t) decodedBytes);

    if (! png_image_finish_read (&png, nullptr, pixels.get(), 0, nullptr))
    {
        png_image_free (&png);
        return {};
    }

    const int width = (int) png.width, height = (int) png.height;
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    image.getProperties()->set ("originalImageHadAlpha", hasAlpha);
    const juce::Image::BitmapData dest (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        // In BGRA order src[2] is red, src[1] green, src[0] blue and src[3] alpha; without alpha
        // the pixel is opaque and premultiplying leaves it unchanged.
        const auto* src = pixels.get() + (size_t) y * (size_t) width * 4;

        for (int x = 0; x < width; ++x, src += 4)
        {
            // libpng gives straight alpha; JUCE keeps it premultiplied.
            juce::PixelARGB pixel (hasAlpha ? src[3] : 0xff, src[2], src[1], src[0]);
            pixel.premultiply();

            if (hasAlpha)
                reinterpret_cast<juce::PixelARGB*> (dest.getPixelPointer (x, y))->set (pixel);
            else
                reinterpret_cast<juce::PixelRGB*> (dest.getPixelPointer (x, y))->set (pixel);
        }
    }

    return image;
}
} // namespace

juce::Image GuiAssetSource::decodeImage (const void* data, size_t size)
{
    if (data == nullptr)
        return {};

    if (corvane::StripImageFormat::isStripImage (data, size))
        return corvane::StripImageFormat::decode (data, size);

    // No art of ours is JPEG or GIF, and JUCE's GIF reader writes past its
    // tables on a damaged header: both are refused.
    return isPng (data, size) && chunksLieWithin (data, size) ? decodePng (data, size) : juce::Image();
}

juce::Image GuiAssetSource::findImage (const juce::String& name)
{
    if (! useContainer)
        return findLooseImage (name);

    if (isContainerMissing())
        return {};

    // A failed decode is not cached, so it is read and decoded again on every request.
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

    image = decodeImage (data.getData(), data.getSize());

    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);

    return image;
}

juce::Image GuiAssetSource::findLooseImage (const juce::String& name)
{
    const juce::File file (imagesFolder + name);
    // The modification time is part of the key, so a file replaced on disk is read again rather
    // than served from the cache.
    const auto key = (file.getFullPathName() + "\n" + juce::String (file.getLastModificationTime().toMilliseconds())).hashCode64();
    auto image = juce::ImageCache::getFromHashCode (key);

    if (image.isValid())
        return image;

    // A file larger than any image we accept decoded is not read at all.
    juce::MemoryBlock data;

    if (! file.existsAsFile() || file.getSize() > corvane::StripImageFormat::maxDecodedBytes || ! file.loadFileAsData (data))
        return {};

    image = decodeImage (data.getData(), data.getSize());

    if (image.isValid())
        juce::ImageCache::addImageToCache (image, key);

    return image;
}

juce::Image GuiAssetSource::getLayerImage (const juce::String& name, int index)
{
    // Index 2 with "knob.png" asks for "Link/knob.png", and a failure is then recorded under that
    // prefixed name; an out-of-range index records the edit mode instead.
    if (index < 0 || index >= numLayerFolders)
    {
        const juce::ScopedLock guard (lock);
        missingNames.add (name + " (edit mode " + juce::String (index) + ")");
        return {};
    }

    return getImage (layerFolders[index] + name);
}
