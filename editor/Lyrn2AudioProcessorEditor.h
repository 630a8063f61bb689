#pragma once

#include "editor/PluginGUIContainer.h"
#include "gui_lib/EmbeddedFocusKeeper.h"
#include "gui_lib/LiveResizeCache.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Lyrn2AudioProcessor;

/** The window content the host shows for one instance. It owns no state of
    the instrument: it refers to the processor and shares the "user" tree.

    Everything is laid out once at the natural size (the background image's,
    with the header and footer); a resize by the host or the user only scales
    that through one transform, keeping the aspect ratio and a minimum width
    of 300. Every size the user or host chooses is stored in "width" and
    "height" of the "user" tree, and the next editor opens at it, read
    through the constrainer (a damaged pair comes back in ratio and limits)
    and made smaller, in ratio, when the display's user area is: a window
    larger than the screen could not be resized from its corner. Opening
    stores nothing. Message thread. */
class Lyrn2AudioProcessorEditor : public juce::AudioProcessorEditor,
                                  public juce::DragAndDropContainer
{
public:
    explicit Lyrn2AudioProcessorEditor (Lyrn2AudioProcessor& processor);
    ~Lyrn2AudioProcessorEditor() override;

    /** What the plug-ins register with the processor's editor factory. */
    static juce::AudioProcessorEditor* create (Lyrn2AudioProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;

    float getNaturalWidth() const noexcept                 { return naturalWidth; }
    float getNaturalHeight() const noexcept                { return naturalHeight; }
    juce::AffineTransform getScaleTransform() const noexcept { return scale; }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }
    PluginGUIContainer& getContainer() noexcept            { return container; }
    corvane::gui::LiveResizeCache& getResizeCache() noexcept { return *resizeCache; }

    static constexpr int minimumWidth = 300;
    /** The room a host's window frame takes around the editor, left for it
        when the editor is fitted to a screen: a title bar and borders, as
        the desktops draw them at their usual sizes. */
    static constexpr int hostFrameWidth = 16, hostFrameHeight = 48;
    /** The constrainer's ceiling, in natural sizes: no screen is this large, only a damaged stored size. */
    static constexpr int maximumScale = 4;

private:
    /** Where the editor opens: the stored size read through the constrainer
        (or 0.4 of the natural size when none is stored), fitted into the
        desktop's user area less a host window's frame. */
    juce::Rectangle<int> getFirstBounds();
    static int readStoredSize (const juce::var& value);
    /** A stored size in the constrainer's ratio and limits. */
    juce::Rectangle<int> constrainStoredSize (juce::Rectangle<int> size);
    /** The size, made smaller in ratio where the desktop's user area, less a
        host window's frame, is smaller (never below the minimum). */
    juce::Rectangle<int> fitIntoDesktop (juce::Rectangle<int> size);

    std::shared_ptr<juce::ValueTree> userSettings;
    juce::AffineTransform scale;
    float naturalWidth = 0.0f, naturalHeight = 0.0f;
    juce::ApplicationCommandManager commandManager;
    bool initialised = false;
    // A host's window around ours must not take back the focus a click gave;
    // it outlives the container, whose end still moves the focus.
    corvane::gui::EmbeddedFocusKeeper focusKeeper { *this };
    PluginGUIContainer container;
    // Owned by the container; carries a live resize without drawing everything at each step.
    corvane::gui::LiveResizeCache* resizeCache = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2AudioProcessorEditor)
};
