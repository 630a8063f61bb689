/*
 * Checks that the generated art matches the instrument and the layout. Painting the labelled
 * strips with labels from the processor's parameters must give one frame per value, with that
 * value's text in order and no frame left blank. Every knob, screen, button, label and slider box
 * in LayoutBoxes must have a container picture of its size, and the keyboard's key images must
 * match the keyboard box's proportions.
 */
#include "core/Lyrn2AudioProcessor.h"
#include "editor/LayoutBoxes.h"
#include "TestFolders.h"
#include "tools/ArtManifest.h"
#include "tools/ArtPainter.h"
#include "tools/ContentGenerator.h"

#include <gtest/gtest.h>

using content::ArtManifest;

TEST (ArtManifest, FrameKOfALabelledStripCarriesTheValueTextOfTheKthValue)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Declared before the instrument, so the temporary data root outlives it.
    lyrntest::TempDataRoot root;
    Lyrn2AudioProcessor instrument;
    // The frame labels come from the instrument's parameter state, so the processor must exist
    // before the painter is built.
    const content::ArtPainter painter (content::ContentGenerator::makeLabelSource (instrument.getValueTreeState()));

    const struct
    {
        const char* image;
        juce::StringArray labels;
    } cases[] = {
        { "Layer A/lfo-shape.png", { "Sine", "Square", "Half-Square", "Ramp Up", "Pink Noise" } },
        { "Layer B/lfo-destination.png", { "Pitch", "Filter", "Pan", "Level" } },
        { "Link/filter-type.png", { "Filter 1", "Filter 2" } },
        { "Offset/filter-mode.png", { "Low-Pass", "High-Pass", "Band-Pass" } },
        { "Layer A/bend-range.png", { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" } },
        { "displays/phaser-mode.png", { "6", "12" } },
        { "displays/chorus-mode.png", { "1", "2", "3", "4" } },
        { "displays/ensemble-voices.png", { "2", "4", "6", "8" } },
        { "displays/reverb-preset.png", { "1\nSlapback", "2\nSmall", "3\nMedium", "4\nLarge", "5\nHuge" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.image);
        const auto* entry = ArtManifest::find (c.image);
        ASSERT_NE (entry, nullptr);
        // One frame per value: bend-range's 0 to 12 gives 13 frames.
        EXPECT_EQ (entry->frames, c.labels.size());
        EXPECT_EQ (painter.getFrameLabels (*entry), c.labels);
    }

    // No labelled strip is left with a frame that says nothing.
    for (auto& e : ArtManifest::getEntries())
    {
        if (e.isLabelled())
        {
            // An empty string among a strip's labels would mean a frame painted without text.
            EXPECT_FALSE (painter.getFrameLabels (e).contains ({})) << e.name;
        }
    }
}

TEST (ArtManifest, EveryControlBoxHasThePictureSizeDrawnIntoIt)
{
    using Kind = LayoutBoxes::Kind;

    // A knob, screen or button box is filled by one frame; a slider's square
    // thumb is as wide (or high) as its box's narrow side.
    auto hasPicture = [] (int w, int h, bool thumb)
    {
        // Only container pictures count, and the thumb flag must match, so a knob picture cannot
        // stand in for a slider's thumb.
        for (auto& e : ArtManifest::getEntries())
            if (e.place == ArtManifest::Place::container && e.width == w && e.height == h
                && (e.cut == ArtManifest::Cut::thumb) == thumb)
                return true;

        return false;
    };

    int checked = 0;

    for (auto& box : LayoutBoxes::boxes)
    {
        SCOPED_TRACE (box.name);

        if (box.kind == Kind::knob || box.kind == Kind::screen || box.kind == Kind::button || box.kind == Kind::label)
        {
            if (juce::String (box.name).startsWith ("BankEdit.Selector"))
                continue; // drawn by its component

            EXPECT_TRUE (hasPicture (box.w, box.h, false)) << box.w << " x " << box.h;
            ++checked;
        }
        else if (box.kind == Kind::slider)
        {
            const auto side = juce::jmin (box.w, box.h);
            // A 30 x 200 slider box, for example, needs a 30 x 30 thumb picture.
            EXPECT_TRUE (hasPicture (side, side, true)) << side;
            ++checked;
        }
    }

    // Keeps the test from passing when too few boxes match the kinds above.
    EXPECT_GT (checked, 80);

    // The keys: 29 white keys fill the keyboard; each image goes one pixel in
    // from the key's left edge; black keys are 0.81 as wide and 0.68 as long.
    const auto& keyboard = LayoutBoxes::get ("Gui.Keyboard");
    const auto whiteKey = (float) keyboard.w / 29.0f;
    // If the keyboard were 2320 px wide, a white key would be 80 px and its image 79 px, give or
    // take one for rounding.
    EXPECT_NEAR (ArtManifest::find ("keys/white-key-up.png")->width, whiteKey - 1.0f, 1.0f);
    EXPECT_EQ (ArtManifest::find ("keys/white-key-down.png")->height, keyboard.h);
    EXPECT_NEAR (ArtManifest::find ("keys/black-key-up.png")->width, whiteKey * 0.81f - 1.0f, 1.0f);
    EXPECT_NEAR (ArtManifest::find ("keys/black-key-down.png")->height, keyboard.h * 0.68f, 1.0f);
}
