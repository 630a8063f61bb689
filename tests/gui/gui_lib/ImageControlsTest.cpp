// The image-drawn controls: which frame a film strip shows, how a display
// drags and steps, how a two-image button cuts its strip, which way the
// triangle points.

#include "gui_lib/Display.h"
#include "gui_lib/FilmStripImage.h"
#include "gui_lib/ImageButton.h"
#include "gui_lib/TriangleButton.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/support/RealtimeCheck.h"

#include <gtest/gtest.h>

namespace
{
// Frame k of n filled with a colour of its own, frames side by side or stacked.
juce::Colour frameColour (int k) { return juce::Colour::fromHSV ((float) k / 16.0f, 0.8f, 0.9f, 1.0f); }

// Example: 5 frames of 20 by 10 stacked give a 20 by 50 image, with frame k at y 10k. A count of
// zero or less returns a null image, which the film strip cases use as an empty strip.
juce::Image colourStrip (int frames, int frameWidth, int frameHeight, bool horizontal)
{
    if (frames <= 0)
        return {};

    juce::Image strip (juce::Image::ARGB, horizontal ? frames * frameWidth : frameWidth,
                       horizontal ? frameHeight : frames * frameHeight, true, juce::SoftwareImageType());
    // The image was created cleared, so any pixel no frame covers stays fully transparent.
    juce::Graphics g (strip);

    for (int k = 0; k < frames; ++k)
    {
        g.setColour (frameColour (k));
        g.fillRect (horizontal ? juce::Rectangle<int> (k * frameWidth, 0, frameWidth, frameHeight)
                               : juce::Rectangle<int> (0, k * frameHeight, frameWidth, frameHeight));
    }

    return strip;
}

// The colour at the control's centre as it paints, or nothing when transparent.
std::optional<juce::Colour> shownColour (juce::Component& control)
{
    const auto image = lyrntest::ReferenceImages::snapshot (control);
    const auto c = image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    // Alpha 0 at the centre means the control drew nothing there, which the cases record as
    // shownFrame -1.
    return c.getAlpha() == 0 ? std::nullopt : std::optional<juce::Colour> (c);
}
} // namespace

TEST (FilmStripImage, ShowsTheFrameOfItsValueAndNothingWithoutFrames)
{
    struct Case
    {
        const char* what;
        int frames, stripFrames;
        bool horizontal;
        double minimum, maximum, value;
        int shownFrame; // -1: nothing drawn
    };

    // Worked case: 127 frames over 0 to 1 with value 0.5 gives 0.5 × 126 = 63, so frame 63. In
    // "more frames than pixels", 40 frames are claimed from a 10 pixel tall strip, less than one
    // pixel each, and nothing is drawn.
    const Case cases[] = {
        { "one frame at the minimum", 1, 1, false, 0, 1, 0, 0 },
        { "one frame at the maximum", 1, 1, false, 0, 1, 1, 0 },
        { "minimum shows frame 0", 5, 5, false, 0, 4, 0, 0 },
        { "maximum shows the last frame", 5, 5, false, 0, 4, 4, 4 },
        { "side by side", 5, 5, true, 0, 4, 3, 3 },
        { "thirteen values, 7 shows frame 7", 13, 13, false, 0, 12, 7, 7 },
        { "thirteen values, 11 shows frame 11", 13, 13, false, 0, 12, 11, 11 },
        { "a continuous knob: just under a frame stays below", 127, 127, false, 0, 1, 0.5, 63 },
        { "no frames", 0, 3, false, 0, 1, 1, -1 },
        { "a negative frame count", -2, 3, false, 0, 1, 1, -1 },
        { "an empty strip", 4, 0, false, 0, 1, 1, -1 },
        { "more frames than pixels", 40, 1, false, 0, 1, 1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The strip is built from stripFrames, while the knob is told frames, so the cases can
        // make the two disagree.
        corvane::gui::FilmStripImage knob (colourStrip (c.stripFrames, 20, 10, c.horizontal), c.frames, c.horizontal);
        knob.setRange (c.minimum, c.maximum, 0.0);
        knob.setValue (c.value, juce::dontSendNotification);
        // The 20 by 10 frames are drawn into a 40 by 20 control, so the check also passes through
        // scaling.
        knob.setBounds (0, 0, 40, 20); // frames drawn scaled into the control

        const auto shown = shownColour (knob);

        if (c.shownFrame < 0)
            EXPECT_FALSE (shown.has_value());
        else
            EXPECT_EQ (shown, frameColour (c.shownFrame));
    }
}

// A paint draws one frame of the strip it holds: it decodes, copies and
// allocates nothing of its own; what allocates is the renderer's blit, which
// any image drawn the same way costs.
TEST (FilmStripImage, APaintAddsNothingToTheRenderersOwnBlit)
{
    const auto strip = colourStrip (127, 140, 147, false);
    corvane::gui::FilmStripImage knob (strip, 127, false);
    knob.setBounds (0, 0, 140, 147);
    // A clipped view of frame 0, drawn the same way as a knob frame, gives the baseline cost of
    // one blit.
    const auto oneFrame = strip.getClippedImage ({ 0, 0, 140, 147 });

    for (float scale : { 1.0f, 0.61f })
    {
        SCOPED_TRACE (scale);
        juce::Image target (juce::Image::ARGB, 140, 147, true, juce::SoftwareImageType());
        juce::Graphics g (target);
        // The 0.61 scale makes the renderer resample rather than copy pixels one to one.
        g.addTransform (juce::AffineTransform::scale (scale));
        // One paint before the check starts keeps any first-paint setup out of the counted loop.
        knob.paint (g);

        lyrntest::RealtimeCheck check;
        g.drawImage (oneFrame, knob.getLocalBounds().toFloat());
        const auto blit = check.allocations();
        std::size_t painted = 0;

        for (int i = 0; i < 10; ++i)
        {
            // The slider's value posts its own update message, whose queue
            // grows with whatever is still waiting in it: not the paint's.
            knob.setValue (i / 10.0, juce::dontSendNotification);
            // Counting starts after setValue, so only the paint's own allocations add to painted.
            const auto before = check.allocations();
            knob.paint (g);
            painted += check.allocations() - before;
        }

        // Ten paints must cost exactly ten baseline blits, no more.
        EXPECT_EQ (painted, 10 * blit);
    }
}

TEST (ValueDisplay, DragsTenPixelsPerStepAndStepsByHalvesInClickMode)
{
    using lyrntest::mouseEvent;

    struct Case
    {
        const char* what;
        bool dragMode;
        double value;
        float pressY, releaseY;
        double expected;
    };

    // Drag mode moves one step per 10 px. 25 px up from 5 reaches 7.5 and shows 7; 25 px down
    // reaches 2.5 and shows 2. Both land on the lower whole step, and the range 0 to 10 clamps.
    // Click mode on a 20 px tall control steps up for y below 10 and down from y 10.
    const Case cases[] = {
        { "25 px up from 5 gives 7", true, 5, 50, 25, 7 },
        { "25 px down from 5 gives 2", true, 5, 50, 75, 2 },
        { "far below the minimum gives the minimum", true, 5, 10, 900, 0 },
        { "far above the maximum gives the maximum", true, 5, 900, -900, 10 },
        { "a press at y 9 of 20 steps up", false, 5, 9, 9, 6 },
        { "a press at y 10 of 20 steps down", false, 5, 10, 10, 4 },
        { "up at the maximum stays there", false, 10, 2, 2, 10 },
        { "down at the minimum stays there", false, 0, 18, 18, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        corvane::gui::Display display;
        display.setDragMode (c.dragMode);
        display.setRange (0, 10, 0);
        display.setValue (c.value, juce::dontSendNotification);
        display.setBounds (0, 0, 40, 20);

        const juce::Point<float> press (10, c.pressY), release (10, c.releaseY);
        display.mouseDown (mouseEvent (display, press));

        // A drag is sent only when the pointer moved. Every release carries the press point as its
        // mouse-down position.
        if (press != release)
            display.mouseDrag (mouseEvent (display, release, juce::ModifierKeys::leftButtonModifier, press));

        display.mouseUp (mouseEvent (display, release, juce::ModifierKeys::leftButtonModifier, press));
        EXPECT_EQ (display.getValue(), c.expected);
    }
}

// A drag tells the display's listeners it started and ended, once each.
TEST (ValueDisplay, ADragIsOneDragNotification)
{
    struct Counter : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override {}
        void sliderDragStarted (juce::Slider*) override { ++started; }
        void sliderDragEnded (juce::Slider*) override { ++ended; }
        int started = 0, ended = 0;
    } counter;

    corvane::gui::Display display;
    display.setRange (0, 10, 0);
    display.setBounds (0, 0, 40, 20);
    display.addListener (&counter);

    const juce::Point<float> press (10, 50);
    display.mouseDown (lyrntest::mouseEvent (display, press));

    for (float y : { 45.0f, 40.0f, 30.0f })
        display.mouseDrag (lyrntest::mouseEvent (display, { 10, y }, juce::ModifierKeys::leftButtonModifier, press));

    display.mouseUp (lyrntest::mouseEvent (display, { 10, 30 }, juce::ModifierKeys::leftButtonModifier, press));
    display.removeListener (&counter);
    EXPECT_EQ (counter.started, 1);
    EXPECT_EQ (counter.ended, 1);
    // The last position, y 30, is 20 px above the press at 50: two steps up from 0.
    EXPECT_EQ (display.getValue(), 2.0);
}

TEST (ImageButton, ATwoFrameStripGivesOffFirstAndOnSecond)
{
    struct Case
    {
        bool horizontal;
        int width, height;
        juce::Rectangle<int> off, on;
    };

    // A horizontal 100 by 40 strip splits into two 50 by 40 halves. A vertical 40 by 100 strip
    // splits into two 40 by 50 halves.
    for (const auto& c : { Case { true, 100, 40, { 0, 0, 50, 40 }, { 50, 0, 50, 40 } },
                           Case { false, 40, 100, { 0, 0, 40, 50 }, { 0, 50, 40, 50 } } })
    {
        SCOPED_TRACE (c.horizontal ? "horizontal" : "vertical");
        const auto strip = colourStrip (2, c.horizontal ? 50 : 40, c.horizontal ? 40 : 50, c.horizontal);
        corvane::gui::ImageButton button (strip, c.horizontal);

        EXPECT_EQ (button.getOffImage().getBounds(), c.off.withZeroOrigin());
        EXPECT_EQ (button.getOnImage().getBounds(), c.on.withZeroOrigin());

        // The bounds match one frame, so the sampled centre falls inside the drawn image.
        button.setBounds (0, 0, c.off.getWidth(), c.off.getHeight());
        EXPECT_EQ (shownColour (button), frameColour (0)) << "off";
        // Pressing and toggling on both show the second frame.
        button.setState (juce::Button::buttonDown);
        EXPECT_EQ (shownColour (button), frameColour (1)) << "pressed";
        button.setState (juce::Button::buttonNormal);
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (shownColour (button), frameColour (1)) << "toggled on";
    }
}

TEST (TriangleButton, PointsUpUnlessToldToPointDown)
{
    for (bool down : { false, true })
    {
        SCOPED_TRACE (down ? "down" : "up");
        corvane::gui::TriangleButton button;

        // The flag is set before updateShape, so the shape is rebuilt pointing down.
        if (down)
        {
            button.pointingDown = true;
            button.updateShape();
        }

        // No bounds are set, so a non-empty size here comes from the button itself.
        ASSERT_FALSE (button.getBounds().isEmpty());
        const auto image = lyrntest::ReferenceImages::snapshot (button);
        const auto drawn = [&] (float fx, float fy)
        {
            // A pixel counts as drawn when its alpha is above half, sampled at a fraction of the
            // snapshot's size.
            return image.getPixelAt ((int) (fx * (float) image.getWidth()), (int) (fy * (float) image.getHeight())).getAlpha() > 128;
        };

        // Near the top corners only a downward triangle is drawn; near the bottom ones only an upward one.
        EXPECT_EQ (drawn (0.15f, 0.15f), down);
        EXPECT_EQ (drawn (0.85f, 0.15f), down);
        EXPECT_EQ (drawn (0.15f, 0.9f), ! down);
        // The centre lies inside the triangle either way it points.
        EXPECT_EQ (drawn (0.5f, 0.5f), true);
    }

    // The default path: apex (32.5, 25), base (10, 45) to (55, 45).
    corvane::gui::TriangleButton up;
    // Width 55 − 10 = 45, height 45 − 25 = 20.
    EXPECT_EQ (up.createTrianglePath().getBounds(), juce::Rectangle<float> (10, 25, 45, 20));
    ::TriangleButton alias; // the browser's name for the same class
    // The default component name is "Triangle".
    EXPECT_EQ (alias.getName(), "Triangle");
}
