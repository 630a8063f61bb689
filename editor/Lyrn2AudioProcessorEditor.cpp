#include "editor/Lyrn2AudioProcessorEditor.h"

#include "core/Lyrn2AudioProcessor.h"
#include "gui_lib/DesktopArea.h"

#include <cmath>

namespace
{
const juce::Identifier editorWidthId ("width");
const juce::Identifier editorHeightId ("height");

// Calls f on every component below root, a parent before its children.
template <typename Function>
void forEachDescendant (juce::Component& root, Function&& f)
{
    for (auto* child : root.getChildren())
    {
        f (*child);
        forEachDescendant (*child, f);
    }
}
} // namespace

Lyrn2AudioProcessorEditor::Lyrn2AudioProcessorEditor (Lyrn2AudioProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      userSettings (processorToUse.getUserSettings()),
      container (processorToUse, *this)
{
    container.initialiseFrameComponent();

    auto& gui = container.getGUI();
    gui.setVisible (true);
    container.addAndMakeVisible (gui);
    gui.toBack();

    // Without a readable background the box table's size stands in, so the
    // scale never divides by zero; the GUI then shows its missing-resource panel.
    const auto& background = gui.getBackgroundImage();
    const bool haveBackground = background.isValid() && background.getWidth() > 0 && background.getHeight() > 0;
    naturalWidth = (float) (haveBackground ? background.getWidth() : LayoutBoxes::backgroundWidth);
    naturalHeight = (float) ((haveBackground ? background.getHeight() : LayoutBoxes::backgroundHeight)
                             + container.getFrame().getHeaderHeight() + container.getFrame().getFooterHeight());

    // Black edge plus the container's opaque drawing: what the host draws under it never shows.
    setOpaque (true);
    setResizable (true, true);

    if (auto* constrainer = getConstrainer())
    {
        const double ratio = naturalWidth / naturalHeight;
        constrainer->setFixedAspectRatio (ratio > 0.0 ? ratio : 0.0);
        // A floor on the height as well: a bounds check stops at an empty
        // rectangle before it applies the ratio. The ceiling only catches
        // damaged stored sizes; no screen is four natural sizes wide.
        constrainer->setSizeLimits (minimumWidth, juce::roundToInt (minimumWidth / ratio),
                                    maximumScale * (int) naturalWidth, maximumScale * (int) naturalHeight);
    }

    setSize ((int) naturalWidth, (int) naturalHeight);

    addAndMakeVisible (container);
    container.setBounds (0, 0, (int) naturalWidth, (int) naturalHeight);
    resizeCache = new corvane::gui::LiveResizeCache (container, juce::Colour (0xff000000));
    container.setCachedComponentImage (resizeCache);

    setBounds (getFirstBounds());

    commandManager.registerAllCommandsForTarget (&gui);
    // The GUI answers the commands wherever the keyboard focus is in the window.
    commandManager.setFirstCommandTarget (&gui);
    addKeyListener (commandManager.getKeyMappings());

    initialised = true;
}

Lyrn2AudioProcessorEditor::~Lyrn2AudioProcessorEditor()
{
    removeKeyListener (commandManager.getKeyMappings());
    commandManager.setFirstCommandTarget (nullptr);
}

juce::AudioProcessorEditor* Lyrn2AudioProcessorEditor::create (Lyrn2AudioProcessor& processorToUse)
{
    return new Lyrn2AudioProcessorEditor (processorToUse);
}

juce::Rectangle<int> Lyrn2AudioProcessorEditor::getFirstBounds()
{
    const auto storedWidth = readStoredSize (userSettings->getProperty (editorWidthId, -1));
    const auto storedHeight = readStoredSize (userSettings->getProperty (editorHeightId, -1));

    // A new installation: 0.4 of the natural size, made smaller on a screen
    // smaller than it.
    if (storedWidth == -1 || storedHeight == -1)
        return fitIntoDesktop ({ (int) (naturalWidth * 0.4f), (int) (naturalHeight * 0.4f) });

    // In the constrainer's ratio and limits, and made smaller on a screen
    // smaller than it; what is stored stays until the user resizes.
    return fitIntoDesktop (constrainStoredSize ({ storedWidth, storedHeight }));
}

int Lyrn2AudioProcessorEditor::readStoredSize (const juce::var& value)
{
    // Read as a number: a cast of a huge or NaN value to int is undefined.
    const auto v = (double) value;
    return std::isfinite (v) ? (int) juce::jlimit (-1.0e6, 1.0e6, v) : 0;
}

juce::Rectangle<int> Lyrn2AudioProcessorEditor::constrainStoredSize (juce::Rectangle<int> size)
{
    auto* constrainer = getConstrainer();

    if (constrainer == nullptr)
        return size;

    // The height follows the width, as the scale does; a pair the constrainer
    // made itself comes back unchanged (the ratio is above 1, so a width it
    // made from a height gives that height again). Only a pair without a
    // width keeps its height instead.
    const bool fromHeight = size.getWidth() <= 0 && size.getHeight() > 0;
    constrainer->checkBounds (size, size, {}, false, false, fromHeight, ! fromHeight);
    return size.withZeroOrigin();
}

juce::Rectangle<int> Lyrn2AudioProcessorEditor::fitIntoDesktop (juce::Rectangle<int> size)
{
    const auto desktop = corvane::gui::DesktopArea::getUserArea();

    if (desktop.isEmpty())
        return size;

    // The host puts the editor in a window of its own: its title bar and
    // borders take room too, or the bottom row and the resize corner fall
    // off the screen.
    const auto area = juce::Rectangle<int> (juce::jmax (0, desktop.getWidth() - hostFrameWidth),
                                            juce::jmax (0, desktop.getHeight() - hostFrameHeight));

    if (size.getWidth() <= area.getWidth() && size.getHeight() <= area.getHeight())
        return size;

    // The widest size in ratio that fits (never below the minimum), its height from its width.
    const auto ratio = (double) naturalWidth / naturalHeight;
    const auto width = juce::jmin (size.getWidth(), area.getWidth(), (int) std::floor (area.getHeight() * ratio));
    return constrainStoredSize ({ width, size.getHeight() });
}

void Lyrn2AudioProcessorEditor::paint (juce::Graphics& g)
{
    // The container's drawing is opaque (kept over black): only the edge it may leave is filled.
    const auto covered = container.getBounds().toFloat().transformedBy (container.getTransform());
    g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (covered.getX()), (int) std::ceil (covered.getY()),
                                                                   (int) std::floor (covered.getRight()), (int) std::floor (covered.getBottom())));
    g.fillAll (juce::Colour (0xff000000));
}

void Lyrn2AudioProcessorEditor::resized()
{
    // The constrainer keeps the height in ratio; the width gives the scale.
    const auto s = (float) getWidth() / naturalWidth;

    if (resizeCache != nullptr && scale != juce::AffineTransform::scale (s))
        resizeCache->sizeChanging();

    scale = juce::AffineTransform::scale (s);
    container.setTransform (scale);

    auto& gui = container.getGUI();
    gui.getPatchBrowser().updateScaledSizes (container.getTransform());

    forEachDescendant (*this, [this] (juce::Component& c)
    {
        if (auto* panel = dynamic_cast<Lyrn2_GUI_Base*> (&c))
            panel->setScaleTransform (scale);
    });

    if (initialised)
    {
        userSettings->setProperty (editorWidthId, getWidth(), nullptr);
        userSettings->setProperty (editorHeightId, getHeight(), nullptr);
    }
}
