// The main section as drawn: the whole section at its natural size against
// its reference, a few controls showing the frame of their parameter's
// minimum and maximum in place, and no control left blank.

#include "core/GuiAssetSource.h"
#include "tests/gui/support/MainSectionFixture.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tools/ArtManifest.h"

#include <gtest/gtest.h>

struct HeavyMainSection : lyrntest::MainSectionFixture
{
    /** The section drawn over black, so that the image is opaque. */
    juce::Image draw()
    {
        // The RGB image has no alpha channel and starts cleared, then black is filled in, so the
        // transparent parts of the snapshot read as black after drawing.
        juce::Image image (juce::Image::RGB, main.getWidth(), main.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // The snapshot is drawn over black, which is why showsFrame compares against black
        // overlaid with the strip's pixel.
        g.drawImageAt (lyrntest::ReferenceImages::snapshot (main), 0, 0);
        return image;
    }

    // Maps the control's bounds from its parent's space into the section's space, so that nested
    // controls give areas in the drawing's own pixel coordinates.
    juce::Rectangle<int> inSection (juce::Component& c) { return main.getLocalArea (c.getParentComponent(), c.getBounds()); }

    void setAll (const juce::StringArray& ids, bool toMaximum)
    {
        for (const auto& id : ids)
        {
            auto* p = processor->getValueTreeState().getParameter (id);
            ASSERT_NE (p, nullptr) << id;
            // Normalised 1 or 0 sets each parameter to the top or bottom of its range. The ASSERT
            // only returns from setAll, so the caller still runs after a missing ID.
            p->setValueNotifyingHost (toMaximum ? 1.0f : 0.0f);
        }

        // Messages are pumped once, after every parameter has been written and before the caller
        // draws.
        lyrntest::pumpMessages();
    }
};

namespace
{
// Whether the drawing shows frame k of the art's strip, over black, at the
// area: every other pixel that the frame covers, channels within 2.
bool showsFrame (const juce::Image& drawing, juce::Rectangle<int> area, const juce::String& art, int k)
{
    const auto* entry = content::ArtManifest::find (art);
    const auto strip = GuiAssetSource::getInstance().getImage (art);

    // The area must match the manifest's frame size exactly. A missing entry, an invalid strip or
    // a size mismatch counts as not showing the frame.
    if (entry == nullptr || ! strip.isValid() || area.getWidth() != entry->width || area.getHeight() != entry->height)
        return false;

    // This counts only the opaque strip pixels actually checked, so a fully transparent frame
    // cannot pass.
    int compared = 0;

    // Stepping by 2 on both axes samples every other row and column, about a quarter of the frame.
    for (int y = 0; y < area.getHeight(); y += 2)
    {
        for (int x = 0; x < area.getWidth(); x += 2)
        {
            // The frames are stacked down the strip. Frame k starts at row k times the frame
            // height: with 40 px frames, frame 126 starts at row 5040.
            const auto pixel = strip.getPixelAt (x, k * entry->height + y);

            // Fully transparent strip pixels would show whatever lies behind the control, so they
            // are not compared.
            if (pixel.getAlpha() == 0)
                continue;

            const auto expected = juce::Colours::black.overlaidWith (pixel);
            const auto shown = drawing.getPixelAt (area.getX() + x, area.getY() + y);
            ++compared;

            if (std::abs (shown.getRed() - expected.getRed()) > 2 || std::abs (shown.getGreen() - expected.getGreen()) > 2
                || std::abs (shown.getBlue() - expected.getBlue()) > 2)
                return false;
        }
    }

    return compared >= 8; // never true for want of anything to compare
}

// The controls (sliders, buttons, bank selectors) showing below the section.
void collectControls (juce::Component& c, std::vector<juce::Component*>& found)
{
    // The walk stops descending at a control, so controls nested inside another control are not
    // collected. Invisible children are skipped together with their whole subtree.
    for (auto* child : c.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::Button*> (child) != nullptr
            || dynamic_cast<Lyrn2_Bank_Edit_Panel::BankSelector*> (child) != nullptr)
            found.push_back (child);
        else
            collectControls (*child, found);
    }
}
} // namespace

TEST_F (HeavyMainSection, DrawsAsItsReference)
{
    // The reference image is compared at the background's size, so the section must have exactly
    // these bounds first.
    ASSERT_EQ (main.getLocalBounds(), juce::Rectangle<int> (LayoutBoxes::backgroundWidth, LayoutBoxes::backgroundHeight));
    EXPECT_TRUE (lyrntest::ReferenceImages::committed().matches (draw(), "main-section", { 2, 40 }));
}

TEST_F (HeavyMainSection, ControlsShowTheFramesOfTheirMinimumAndMaximum)
{
    struct Probe
    {
        juce::Component& control;
        const char* art;
        int lastFrame; // the frame of the maximum
    };

    const Probe probes[] = {
        { main.voicePanel.tune, "Layer A/small-knob.png", 126 },
        { main.filterPanel.cutoff, "Layer A/big-knob.png", 126 },
        { main.controlPanel.gain, "knobs/small-knob-white.png", 126 },
        { main.reverbPanel.mix, "knobs/knob-effects.png", 126 },
        { main.lfoPanel.sync, "Layer A/sync.png", 1 },
        { main.widthButton, "buttons/width.png", 1 },
        { main.widthOnIcon, "icon-width-on.png", 1 },
    };

    juce::StringArray ids;

    // Names serve as parameter IDs. addIfNotAlreadyThere sets each one once, even when two probes
    // share a name.
    for (const auto& probe : probes)
        ids.addIfNotAlreadyThere (probe.control.getName());

    // The minimum pass runs first. Each pass writes every parameter and then draws once, and all
    // probes are checked against that single drawing.
    for (const bool maximum : { false, true })
    {
        setAll (ids, maximum);
        const auto drawing = draw();

        for (const auto& probe : probes)
        {
            SCOPED_TRACE (probe.control.getName() + " (" + probe.art + (maximum ? ") at its maximum" : ") at its minimum"));
            EXPECT_TRUE (showsFrame (drawing, inSection (probe.control), probe.art, maximum ? probe.lastFrame : 0));
        }
    }
}

TEST_F (HeavyMainSection, NoControlIsBlank)
{
    const auto drawing = draw();
    std::vector<juce::Component*> controls;
    collectControls (main, controls);
    // The lower bound catches a walk that finds almost no controls, which would make the loop
    // below pass with nothing to check.
    ASSERT_GT (controls.size(), 80u);

    for (auto* control : controls)
    {
        // Clipping to the drawing keeps pixel reads in range for controls that extend past the
        // section.
        const auto area = inSection (*control).getIntersection (drawing.getBounds());
        int lit = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                lit += drawing.getPixelAt (x, y).getBrightness() > 0.05f ? 1 : 0;

        // More than a fiftieth of the area must be lit, meaning brighter than 0.05. For a 40 by 40
        // area, 1600 / 50 = 32, so at least 33 pixels must be lit. An empty area needs more than 0
        // and fails.
        EXPECT_GT (lit, area.getWidth() * area.getHeight() / 50) << typeid (*control).name() << " \"" << control->getName() << "\"";
    }
}
