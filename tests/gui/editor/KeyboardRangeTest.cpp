// The note-range bars over the keyboard: a drag keeps the low note below the
// high one and writes both layers in link mode, a press beside the bars
// changes nothing, the bars stand over their keys, every edit mode draws a
// handle of its colour, and a note outside the range is silent.

#include "tests/gui/support/MainSectionFixture.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/gui/support/PhraseRender.h"
#include "tests/gui/support/ReferenceImages.h"

#include <gtest/gtest.h>

#include <cmath>

struct KeyboardRange : lyrntest::MainSectionFixture
{
    Lyrn2_KeyboardRangeSlider& slider = main.keyboardRange.getSlider();

    int note (const char* id) { return juce::roundToInt (value (id)); }
    void setNote (const char* id, int n) { set (id, (float) n); }

    void setNotes (int lowA, int highA, int lowB, int highB)
    {
        setNote ("LayerALowNote", lowA);
        setNote ("LayerAHighNote", highA);
        setNote ("LayerBLowNote", lowB);
        setNote ("LayerBHighNote", highB);
    }

    /** Press at one x of the slider, drag to another, as the mouse does. */
    void drag (float fromX, float toX)
    {
        const auto y = (float) slider.getHeight() * 0.5f;
        slider.mouseDown (lyrntest::mouseEvent (slider, { fromX, y }));
        slider.mouseDrag (lyrntest::mouseEvent (slider, { toX, y }, juce::ModifierKeys::leftButtonModifier, juce::Point<float> (fromX, y)));
    }

    float centreInGui (int bar)
    {
        return gui.getLocalPoint (&slider, slider.getBar (bar).getCentre()).x;
    }
};

namespace
{
int nearestModeColour (juce::Colour c)
{
    const juce::Colour tints[] = { juce::Colour (0xffbceacb), juce::Colour (0xffff9497), juce::Colour (0xff94b8ff),
                                   juce::Colour (0xffffa500) };
    int best = 0;
    float bestDistance = 2.0f;

    for (int i = 0; i < 4; ++i)
    {
        const auto d = std::abs (tints[i].getHue() - c.getHue());
        const auto distance = juce::jmin (d, 1.0f - d);

        if (distance < bestDistance)
            bestDistance = distance, best = i;
    }

    return best;
}
} // namespace

TEST_F (KeyboardRange, ADragKeepsTheLowNoteBelowTheHighOneAndLinkModeWritesBothLayers)
{
    using Bar = Lyrn2_KeyboardRangeSlider;

    struct Row
    {
        const char* what;
        int editMode;
        int bar;    // where the press lands; -1: beside every bar
        float toX;  // as a share of the slider's width
        int lowA, highA, lowB, highB;
    };

    const Row rows[] = {
        { "A's low bar past its high note 60", 0, Bar::lowA, 1.0f, 59, 60, 48, 96 },
        { "the same in link mode: B's low note follows", 2, Bar::lowA, 1.0f, 59, 60, 59, 96 },
        { "the same in offset mode edits A alone", 3, Bar::lowA, 1.0f, 59, 60, 48, 96 },
        { "B's high bar below its low note 48", 1, Bar::highB, 0.0f, 48, 60, 48, 49 },
        { "A's high bar to the middle", 0, Bar::highA, 0.5f, 48, 72, 48, 96 },
        { "a press on B's bar in mode 0 (not the edited layer's)", 0, Bar::highB, 0.0f, 48, 60, 48, 96 },
        { "a press beside the bars", 0, -1, 1.0f, 48, 60, 48, 96 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        settings().setProperty ("EDIT_MODE", row.editMode, nullptr);
        setNotes (48, 60, 48, 96);

        const auto from = row.bar >= 0 ? slider.getBar (row.bar).getCentreX()
                                       : (slider.getBar (Bar::lowA).getRight() + slider.getBar (Bar::highA).getX()) * 0.5f;

        // Only the edited layer's bars take the mouse; elsewhere it falls through.
        const bool edited = row.bar >= 0 && (row.bar == Bar::lowB || row.bar == Bar::highB) == (row.editMode == 1);
        EXPECT_EQ (slider.hitTest ((int) from, slider.getHeight() / 2), edited);

        drag (from, row.toX * (float) slider.getWidth());
        EXPECT_EQ (note ("LayerALowNote"), row.lowA);
        EXPECT_EQ (note ("LayerAHighNote"), row.highA);
        EXPECT_EQ (note ("LayerBLowNote"), row.lowB);
        EXPECT_EQ (note ("LayerBHighNote"), row.highB);
    }
}

TEST_F (KeyboardRange, TheBarsStandOverTheirKeys)
{
    auto& keys = gui.getKeyboard();
    const auto keyInGui = [&] (int n) { return gui.getLocalArea (&keys, keys.getRectangleForKey (n).toNearestInt()); };

    setNotes (48, 96, 61, 84);
    EXPECT_NEAR (centreInGui (Lyrn2_KeyboardRangeSlider::highA), (float) keyInGui (96).getRight(), 1.0f);
    // C: 5 px into its key; C#: 10 px into its key.
    EXPECT_NEAR (centreInGui (Lyrn2_KeyboardRangeSlider::lowA), (float) keyInGui (48).getX() + 5.0f, 1.0f);
    EXPECT_NEAR (centreInGui (Lyrn2_KeyboardRangeSlider::lowB), (float) keyInGui (61).getX() + 10.0f, 1.0f);

    // A new value moves the bar; the bar keeps its size and row.
    const auto before = slider.getBar (Lyrn2_KeyboardRangeSlider::highA);
    setNote ("LayerAHighNote", 72);
    const auto after = slider.getBar (Lyrn2_KeyboardRangeSlider::highA);
    EXPECT_LT (after.getX(), before.getX() - 300.0f);
    EXPECT_EQ (after.withX (0.0f), before.withX (0.0f));
}

// Offset mode had no handle image of its own: it draws the offset folder's,
// and a mode from a damaged state never reads past the four images.
TEST_F (KeyboardRange, EveryEditModeDrawsItsHandle)
{
    setNotes (48, 96, 60, 84);

    const std::pair<int, int> modesAndColours[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 9, 3 }, { -1, 0 } };

    for (const auto& [mode, colour] : modesAndColours)
    {
        SCOPED_TRACE (mode);
        settings().setProperty ("EDIT_MODE", mode, nullptr);
        const auto image = lyrntest::ReferenceImages::snapshot (main.keyboardPanel);
        const auto low = main.keyboardPanel.getLocalArea (&slider, slider.getBar (slider.getEditedLayer() == 1
                                                                                        ? Lyrn2_KeyboardRangeSlider::lowB
                                                                                        : Lyrn2_KeyboardRangeSlider::lowA)
                                                                           .toNearestInt());
        // Beside the grips in the middle of the tab.
        const auto pixel = image.getPixelAt (low.getCentreX() + 3, low.getY() + low.getHeight() / 4);
        EXPECT_GT (pixel.getAlpha(), 200);
        EXPECT_EQ (nearestModeColour (pixel), colour) << pixel.toDisplayString (true);
    }
}

// The range written through the bars reaches the sound: once the low bar is
// dragged above it, a note is silent.
TEST_F (KeyboardRange, ANoteOutsideTheRangeIsSilent)
{
    using Render = lyrntest::PhraseRender;
    Render::loadTones (*processor);
    settings().setProperty ("EDIT_MODE", 2, nullptr);
    setNotes (48, 96, 48, 96);

    // MIDI 52 plays sample note 64 at the default keyboard setting.
    const auto before = Render::rms (Render::render (*processor, 52));
    ASSERT_GT (before, 1.0e-4);

    drag (slider.getBar (Lyrn2_KeyboardRangeSlider::lowA).getCentreX(), 0.5f * (float) slider.getWidth());
    ASSERT_EQ (note ("LayerALowNote"), 72);
    ASSERT_EQ (note ("LayerBLowNote"), 72);

    Render::settle (*processor);
    EXPECT_LT (Render::rms (Render::render (*processor, 52)), before * 1.0e-3);
    EXPECT_GT (Render::rms (Render::render (*processor, 72)), before * 0.3) << "a note inside the range still plays";
}
