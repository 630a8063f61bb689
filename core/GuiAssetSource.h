#pragma once

#include "library/kvlCPTFile.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

/** Hands out the editor's images by entry name from the resource container
    "data.cpt2", decoded in memory and shared through JUCE's image cache.

    The container is opened on first use, not at construction, and a missing
    or broken container never throws: every image is then invalid and the
    editor shows its missing-resource panel. */
class GuiAssetSource
{
public:
    explicit GuiAssetSource (juce::String containerPath, bool useContainer = true);
    ~GuiAssetSource();

    /** The process-wide source on the installed container, built on first
        use; or the source a ScopedInstance has put in its place. */
    static GuiAssetSource& getInstance();

    /** Puts another source in place of the process-wide one while it lives, so
        that a test can show widgets a missing and a present container in one
        process. Nests; message thread. */
    class ScopedInstance
    {
    public:
        explicit ScopedInstance (GuiAssetSource& replacement);
        ~ScopedInstance();

    private:
        GuiAssetSource* const previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedInstance)
    };

    juce::Image getImage (const juce::String& name);

    /** The image in the layer folder of an edit mode: 0 "Layer A/", 1 "Layer B/",
        2 "Link/", 3 "Offset/". */
    juce::Image getLayerImage (const juce::String& name, int index);

    bool isUsingContainer() const noexcept { return useContainer; }
    /** True when no container could be opened (missing, a folder, or broken). */
    bool isContainerMissing();
    bool hasContainer() { return ! isContainerMissing(); }
    /** Why an existing container could not be opened; empty otherwise. */
    juce::String getContainerError();

    /** Every name asked for that gave an invalid image, in the order asked,
        so that a test can fail on any image a widget did not get. */
    juce::StringArray getMissingNames();
    void clearMissingNames();

    /** Decodes one entry's or loose file's bytes as every request does: the
        strip format or PNG, the formats our art comes in, no larger decoded
        than the strip format allows. Anything else (JPEG, GIF), or damaged,
        is an invalid image. */
    static juce::Image decodeImage (const void* data, size_t size);

    static constexpr int numLayerFolders = 4;
    static const char* const layerFolders[numLayerFolders];

private:
    void openContainer();
    juce::Image findImage (const juce::String& name);
    juce::Image findLooseImage (const juce::String& name);
    juce::int64 cacheKey (const juce::String& name) const;

    const juce::String containerPath;
    const juce::String imagesFolder;
    const bool useContainer;

    juce::CriticalSection lock;
    bool opened = false;
    bool containerMissing = true;
    juce::String containerError;
    std::unique_ptr<corvane::kvl::CPTFile> container;
    juce::StringArray missingNames;

    JUCE_DECLARE_NON_COPYABLE (GuiAssetSource)
};
