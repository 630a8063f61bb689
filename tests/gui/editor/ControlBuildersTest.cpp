// The ready-made controls of the panels: the frame each value shows, click
// stepping with its wrap-around, dragging and double-clicks, the menus of the LFO destination screen and
// the reverb preset display, the ensemble switch's halves, and a button on an
// unknown parameter.

#include "core/LayerParameterIDs.h"
#include "editor/controls/Bend_Range_Screen.h"
#include "editor/controls/Chorus_Mode_Screen.h"
#include "editor/controls/Ensemble_Type_Slider.h"
#include "editor/controls/Ensemble_Voices_Screen.h"
#include "editor/controls/FX_State_LED.h"
#include "editor/controls/Filter_Mode_Slider.h"
#include "editor/controls/Filter_Type_Slider.h"
#include "editor/controls/LFO_Destination_Screen.h"
#include "editor/controls/LFO_Shape_Slider.h"
#include "editor/controls/Phaser_Mode_Screen.h"
#include "editor/controls/Reverb_Preset_Display.h"
#include "tests/gui/support/InstrumentControls.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/gui/support/UndoableParameterTree.h"
#include "tests/support/MessagePump.h"
#include "tools/ArtManifest.h"

#include <gtest/gtest.h>

using ControlBuilders = lyrntest::InstrumentControls;

namespace
{
// Whether the control, drawn at its frame's size, shows exactly frame k of the strip.
bool showsFrame (juce::Component& control, const juce::Image& strip, const content::ArtManifest::Entry& entry, int k)
{
    // The rectangle of frame k inside the strip. The manifest entry gives the frame layout, so the
    // control's snapshot can be compared with that part of the strip.
    const auto frame = content::ArtManifest::getFrame (entry, k);
    const auto shown = lyrntest::ReferenceImages::snapshot (control);

    // Only every second pixel in each direction is checked, which is a quarter of the frame. For a
    // 73 x 86 frame that is 37 x 43 = 1591 pixels. Each strip pixel is offset by the frame's own
    // position, and the first difference returns false.
    for (int y = 0; y < frame.getHeight(); y += 2)
        for (int x = 0; x < frame.getWidth(); x += 2)
            if (shown.getPixelAt (x, y) != strip.getPixelAt (frame.getX() + x, frame.getY() + y))
                return false;

    // Reached only when every sampled pixel matched.
    return true;
}

// Counts menu requests instead of opening a popup, so a test can tell whether a press asked for
// the menu. The menu's choice is then given through handleMenuResult.
struct MenuLFODestination : Lyrn2_GUI_Helpers::LFO_Destination_Screen
{
    using LFO_Destination_Screen::LFO_Destination_Screen;
    // Replaces the popup with a counter; nothing is shown.
    void showMenu() override { ++menusShown; }
    int menusShown = 0;
};

struct MenuReverbPreset : Lyrn2_GUI_Helpers::Reverb_Preset_Display
{
    // Same counter as the destination screen, for the reverb preset display.
    void showMenu() override { ++menusShown; }
    int menusShown = 0;
};

// The three kinds of press the menu tests use: a plain left click, a right click, and Ctrl with
// the left button.
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier), right (juce::ModifierKeys::rightButtonModifier),
    ctrlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
} // namespace

// Every value of every read-out shows the frame the art labels with that
// value's text; the filter switches turn the slider and the strip round, and
// the two cancel.
TEST_F (ControlBuilders, EveryValueShowsTheFrameLabelledWithIt)
{
    using namespace Lyrn2_GUI_Helpers;
    struct Case
    {
        const char* image;
        const char* parameterID; // empty: the reverb preset display
        std::function<std::unique_ptr<juce::Slider> (lyrntest::InstrumentControls&)> make;
    };

    // The null pointer only carries the control's type. Each lambda returns a factory that builds
    // that type. Layer controls get the settings tree, while effect controls get their parameter
    // ID instead.
    const auto layer = [] (auto* type) { return [] (lyrntest::InstrumentControls& t) -> std::unique_ptr<juce::Slider>
                                         { return std::make_unique<std::remove_pointer_t<decltype (type)>> (t.panel, t.tree, t.settings); }; };
    const auto effect = [] (auto* type, const char* id) { return [id] (lyrntest::InstrumentControls& t) -> std::unique_ptr<juce::Slider>
                                                          { return std::make_unique<std::remove_pointer_t<decltype (type)>> (t.panel, t.tree, id); }; };

    const Case cases[] = {
        { "Layer A/filter-type.png", "LayerAFilterType", layer ((Filter_Type_Slider*) nullptr) },
        { "Layer A/filter-mode.png", "LayerAFilterMode", layer ((Filter_Mode_Slider*) nullptr) },
        { "Layer A/lfo-shape.png", "LayerALFOShape", layer ((LFO_Shape_Slider*) nullptr) },
        { "Layer A/lfo-destination.png", "LayerALFOTarget", layer ((LFO_Destination_Screen*) nullptr) },
        { "Layer A/bend-range.png", "LayerAPitchBendRange", layer ((Bend_Range_Screen*) nullptr) },
        { "displays/phaser-mode.png", "PhaserMode", effect ((Phaser_Mode_Screen*) nullptr, "PhaserMode") },
        { "displays/chorus-mode.png", "ChorusMode", effect ((Chorus_Mode_Screen*) nullptr, "ChorusMode") },
        { "displays/ensemble-voices.png", "EnsembleVoices", effect ((Ensemble_Voices_Screen*) nullptr, "EnsembleVoices") },
        { "displays/reverb-preset.png", "", [] (ControlBuilders&) -> std::unique_ptr<juce::Slider> { return std::make_unique<Reverb_Preset_Display>(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.image);
        const auto* entry = content::ArtManifest::find (c.image);
        ASSERT_NE (entry, nullptr);
        const auto strip = assets.source.getImage (c.image);
        auto control = c.make (*this);
        // Sized to one frame, so the snapshot's pixels line up one for one with the strip's frame.
        control->setBounds (0, 0, entry->width, entry->height);

        for (int k = 0; k < entry->frames; ++k)
        {
            SCOPED_TRACE (k);
            const juce::String id (c.parameterID);

            if (id.isEmpty())
            {
                // The reverb display has no parameter and counts from 1, so frame 0 is value 1 and
                // frame 4 is value 5.
                control->setValue (k + 1, juce::dontSendNotification);
            }
            else
            {
                // Frame k is the parameter at its range start plus k. For ChorusMode, which runs 1
                // to 4, frame 0 is 1 and frame 3 is 4.
                const auto& range = parameter (id).getNormalisableRange();
                set (id, range.start + (float) k);
                lyrntest::pumpMessages();
                // A labelled strip needs the parameter's text for start + k. An unlabelled strip
                // needs empty text.
                ASSERT_EQ (parameter (id).getText (parameter (id).getValue(), 0), entry->isLabelled() ? parameter (id).getText (range.convertTo0to1 (range.start + (float) k), 0) : "");
            }

            EXPECT_TRUE (showsFrame (*control, strip, *entry, k));

            // Every other frame must fail the match. This catches two identical frames and a
            // control that shows the neighbouring frame.
            for (int other = 0; other < entry->frames; ++other)
            {
                if (other != k)
                {
                    EXPECT_FALSE (showsFrame (*control, strip, *entry, other)) << "also frame " << other;
                }
            }
        }
    }
}

TEST_F (ControlBuilders, ModeScreensStepOnAClickAndWrapAround)
{
    // The screen is 86 px high, so its halves meet between y 42 and y 43.
    Lyrn2_GUI_Helpers::Chorus_Mode_Screen screen (panel, tree, "ChorusMode"); // 1 to 4
    screen.setBounds (0, 0, 73, 86);

    struct Case
    {
        const char* what;
        float from;
        juce::Point<float> at;
        int clicks;
        float to;
    };

    // Every press is at y 43. The release point picks the direction: lower half steps up, upper
    // half steps down. The ends wrap, so 4 goes to 1 and 1 goes to 4. A release above the screen
    // steps up.
    const Case cases[] = {
        { "the maximum, clicked in the lower half, gives the minimum", 4, { 30, 60 }, 1, 1 },
        { "the minimum, clicked in the upper half, gives the maximum", 1, { 30, 20 }, 1, 4 },
        { "the lower half steps up", 2, { 30, 43 }, 1, 3 },
        { "the upper half steps down", 3, { 30, 42 }, 1, 2 },
        { "a release outside steps up", 2, { 30, -10 }, 1, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set ("ChorusMode", c.from);
        lyrntest::pumpMessages();
        ASSERT_EQ (screen.getValue(), c.from);

        for (int i = 0; i < c.clicks; ++i)
        {
            // The release passes the press position as its mouse-down point, as a real click
            // would.
            screen.mouseDown (lyrntest::mouseEvent (screen, { 30, 43 }));
            screen.mouseUp (lyrntest::mouseEvent (screen, c.at, left, juce::Point<float> (30, 43)));
            lyrntest::pumpMessages();
        }

        // Both the slider and the parameter must have moved, so the step went through the tree.
        EXPECT_EQ (screen.getValue(), c.to);
        EXPECT_EQ (value ("ChorusMode"), c.to);
    }
}

// A mode screen drags relatively and stays where a drag that moved it leaves
// it; the destination screen does not drag. A double-click returns either to
// its default once its two clicks have stepped (JUCE calls it after the
// second release). Every change reaches the host inside a gesture.
TEST_F (ControlBuilders, ModeScreensDragAndADoubleClickReturnsTheDefault)
{
    Lyrn2_GUI_Helpers::Chorus_Mode_Screen chorus (panel, tree, "ChorusMode"); // 1 to 4, default 1
    chorus.setBounds (0, 0, 73, 86);
    MenuLFODestination destination (panel, tree, settings); // 0 to 3, default 0
    destination.setBounds (0, 0, 238, 95);
    // Edit mode 0, so the destination screen writes only layer A's parameter.
    setEditMode (0);

    struct Case
    {
        const char* what;
        juce::Slider* screen;
        const char* id;
        float from;
        std::vector<juce::Point<float>> path; // the press, the drags, the release
        bool doubleClick;
        float to;
    };

    // The first case presses at y 80 and drags to y -120, which is 200 px up. It goes from 1 to 3.
    // A drag that returns to its start counts as a click and steps 2 to 3 on release.
    const Case cases[] = {
        { "200 px up moves the chorus mode two steps, no more", &chorus, "ChorusMode", 1, { { 30, 80 }, { 30, 0 }, { 30, -120 } }, false, 3 },
        { "a drag back where it began steps on release", &chorus, "ChorusMode", 2, { { 30, 60 }, { 30, 0 }, { 30, 60 } }, false, 3 },
        { "a double-click returns the chorus mode to its default", &chorus, "ChorusMode", 2, { { 30, 60 } }, true, 1 },
        { "the destination does not drag; its release steps", &destination, "LayerALFOTarget", 1, { { 100, 80 }, { 100, 20 }, { 100, 80 } }, false, 2 },
        { "a double-click returns the destination to its default", &destination, "LayerALFOTarget", 1, { { 100, 80 } }, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& screen = *c.screen;
        set (c.id, c.from);
        lyrntest::pumpMessages();
        ASSERT_EQ (screen.getValue(), c.from);
        // Records gesture begins, ends and value changes of this parameter, in their order.
        lyrntest::GestureRecorder gestures { &parameter (c.id) };

        const auto press = c.path.front();
        screen.mouseDown (lyrntest::mouseEvent (screen, press));
        // Every drag carries the press position as its mouse-down point, so the movement is
        // measured from the press.
        for (size_t i = 1; i < c.path.size(); ++i)
            screen.mouseDrag (lyrntest::mouseEvent (screen, c.path[i], left, press));
        screen.mouseUp (lyrntest::mouseEvent (screen, c.path.back(), left, press));

        // The double-click comes in JUCE's order: a second press and release with a click count of
        // 2, then mouseDoubleClick. The value has already stepped twice, so the default must
        // replace it.
        if (c.doubleClick)
        {
            screen.mouseDown (lyrntest::mouseEvent (screen, press, left, {}, 2));
            screen.mouseUp (lyrntest::mouseEvent (screen, press, left, press, 2));
            screen.mouseDoubleClick (lyrntest::mouseEvent (screen, press, left, press, 2));
        }

        lyrntest::pumpMessages();
        EXPECT_EQ (screen.getValue(), c.to);
        EXPECT_EQ (value (c.id), c.to);
        // Every begin must have its end, and no change may reach the host outside a gesture. On
        // failure the recorded order is printed.
        EXPECT_TRUE (gestures.of (parameter (c.id)).balanced());
        EXPECT_EQ (gestures.of (parameter (c.id)).changesOutside, 0) << gestures.order();
    }
}

// The LFO destination screen: a press begins the gestures; a click's release
// or the menu's result ends them, once. A menu press never steps on release.
TEST_F (ControlBuilders, TheLfoDestinationMenuSetsOnlyByItsResultWithBalancedGestures)
{
    MenuLFODestination screen (panel, tree, settings);
    screen.setBounds (0, 0, 238, 95);
    auto& a = parameter ("LayerALFOTarget");
    auto& b = parameter ("LayerBLFOTarget");
    // All expected values are offsets from the range start.
    const auto start = a.getNormalisableRange().start;

    // Item v's text is the parameter's text for start + v, cut to 20 characters.
    ASSERT_EQ (screen.getMenu().getNumItems(), 4);
    juce::PopupMenu::MenuItemIterator items (screen.getMenu());
    for (int v = 0; items.next(); ++v)
        EXPECT_EQ (items.getItem().text, a.getText (a.convertTo0to1 (start + (float) v), 20));

    struct Case
    {
        const char* what;
        int mode;
        juce::ModifierKeys press;
        int menuResult; // -1: no menu
        float to;
        int menus;
    };

    // Menu results are item numbers from 1: result 3 gives start + 2 and result 4 gives start + 3.
    // Result 0 is a dismissed menu.
    const Case cases[] = {
        { "the third item gives the start + 2", 0, right, 3, start + 2, 1 },
        { "a dismissed menu changes nothing", 0, right, 0, start, 1 },
        { "a Ctrl-click opens the menu and its release steps nothing", 0, ctrlLeft, 0, start, 1 },
        { "in link mode the menu sets both layers", 2, right, 4, start + 3, 1 },
        { "a left click in the lower half steps", 2, left, -1, start + 1, 0 },
        { "a left click in the upper half wraps", 0, left, -1, start + 3, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setEditMode (c.mode);
        set ("LayerALFOTarget", start);
        set ("LayerBLFOTarget", start);
        // Reset for each case, so menus counts only this press.
        screen.menusShown = 0;
        lyrntest::GestureRecorder gestures { &a, &b };

        // The press is in the upper half, at y 10, only for the left-click wrap case. From start
        // it steps down past the minimum to start + 3. Every other press is at y 80.
        const juce::Point<float> at (100, c.press == left && c.to == start + 3 ? 10.0f : 80.0f);
        screen.mouseDown (lyrntest::mouseEvent (screen, at, c.press));
        screen.mouseUp (lyrntest::mouseEvent (screen, at, c.press));
        lyrntest::pumpMessages();

        // For menu cases the release alone must not have changed the value. Only the result,
        // handed over here as the popup would, may set it.
        if (c.menuResult >= 0)
        {
            EXPECT_EQ (value ("LayerALFOTarget"), start) << "the release stepped";
            screen.handleMenuResult (c.menuResult);
            lyrntest::pumpMessages();
        }

        EXPECT_EQ (screen.menusShown, c.menus);
        EXPECT_EQ (value ("LayerALFOTarget"), c.to);
        // Layer B follows A only in mode 2, link mode. Otherwise B keeps its start value.
        EXPECT_EQ (value ("LayerBLFOTarget"), c.mode == 2 ? c.to : start);
        // Both layers' gestures must close, even after a dismissed menu or a plain left click.
        EXPECT_TRUE (gestures.of (a).balanced());
        EXPECT_TRUE (gestures.of (b).balanced());
    }
}

TEST_F (ControlBuilders, TheReverbPresetDisplayChangesOnlyByAClickOrTheMenusResult)
{
    MenuReverbPreset display;
    display.setBounds (0, 0, 73, 86);
    int callbacks = 0;
    // Counts onValueChanged calls. A dismissed menu must not add one.
    display.onValueChanged = [&] { ++callbacks; };

    juce::StringArray names;
    juce::PopupMenu::MenuItemIterator items (display.getMenu());
    while (items.next())
        names.add (items.getItem().text);
    EXPECT_EQ (names, juce::StringArray ({ "1 (Slapback)", "2 (Small)", "3 (Medium)", "4 (Large)", "5 (Huge)" }));

    // A right-click opens the menu; its release steps nothing.
    lyrntest::click (display, { 30, 70 }, right);
    // The right-click asked for the menu once and left the initial value of 1.
    EXPECT_EQ (display.menusShown, 1);
    EXPECT_EQ (display.getValue(), 1.0);
    // Result 4 sets value 4 directly and fires one callback.
    display.handleMenuResult (4);
    EXPECT_EQ (display.getValue(), 4.0);
    EXPECT_EQ (callbacks, 1);

    // Dismissed: nothing, not even a callback that would re-apply the preset.
    lyrntest::click (display, { 30, 70 }, ctrlLeft);
    // Result 0 is a dismissed menu: the value stays 4 and no callback fires.
    display.handleMenuResult (0);
    EXPECT_EQ (display.getValue(), 4.0);
    EXPECT_EQ (callbacks, 1);

    // Left clicks step and wrap, one callback each.
    lyrntest::click (display, { 30, 70 }, left);
    // Two lower-half clicks from 4 give 5 and then 1, wrapping, with one callback each (3 in
    // total).
    lyrntest::click (display, { 30, 70 }, left);
    EXPECT_EQ (display.getValue(), 1.0);
    EXPECT_EQ (callbacks, 3);
    // An upper-half click from 1 wraps down to 5.
    lyrntest::click (display, { 30, 10 }, left);
    EXPECT_EQ (display.getValue(), 5.0);
}

TEST_F (ControlBuilders, TheEnsembleSwitchTakesClicksOnlyOnTheHalfItWouldMoveTo)
{
    Lyrn2_GUI_Helpers::Ensemble_Type_Slider lever (panel, tree, "EnsembleType");
    lever.setBounds (0, 0, 59, 114); // halves split at 57

    struct Case
    {
        bool on;
        int y;
        bool hit;
    };

    // When off, only the lower half from y 57 takes clicks. When on, only the upper half below 57
    // does. So a click lands only on the half the lever would move to.
    for (const auto& c : { Case { false, 10, false }, Case { false, 56, false }, Case { false, 57, true }, Case { false, 110, true },
                           Case { true, 10, true }, Case { true, 56, true }, Case { true, 57, false }, Case { true, 110, false } })
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + " y " + juce::String (c.y));
        // Messages are pumped so the lever's toggle state follows the parameter before hitTest is
        // checked.
        set ("EnsembleType", c.on ? 1.0f : 0.0f);
        lyrntest::pumpMessages();
        ASSERT_EQ (lever.getToggleState(), c.on);
        EXPECT_EQ (lever.hitTest (30, c.y), c.hit);
    }
}

// A button whose parameter does not exist still shows its images and
// toggles, and writes nothing (it asserts in debug builds).
TEST_F (ControlBuilders, AButtonOnAnUnknownParameterTogglesAndWritesNothing)
{
#if JUCE_DEBUG
    // Skipped in debug builds, where the unknown ID asserts.
    GTEST_SKIP() << "asserts in debug builds";
#endif
    // Copy of the whole state, compared after the click to show nothing was written.
    const auto before = tree.copyState();
    Lyrn2_GUI_Helpers::FX_State_LED led (panel, tree, "NoSuchState");
    // There is no attachment for an unknown ID, yet the name is still the ID it was given.
    EXPECT_EQ (led.getAttachment(), nullptr);
    EXPECT_EQ (led.getName(), "NoSuchState");
    EXPECT_TRUE (led.getOnImage().isValid() && led.getOffImage().isValid());

    // triggerClick toggles the button itself. The check then shows the state follows with no
    // parameter behind it.
    led.triggerClick();
    lyrntest::pumpMessages();
    EXPECT_TRUE (led.getToggleState());
    EXPECT_TRUE (tree.copyState().isEquivalentTo (before));
}
