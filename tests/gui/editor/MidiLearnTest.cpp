// MIDI learn on the controls: the shared mix-in (one key, the control's
// name) and the layer mix-in (two keys, one per half), driven through the
// manager's "MIDICC" tree as the footer and the manager drive it.

#include "core/MidiCCManager.h"
#include "editor/Lyrn2_Layer_Slider.h"
#include "gui_lib/FilmStripImage.h"
#include "gui_lib/MidiLearnLabel.h"
#include "gui_lib/ReadableText.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/LearnableControls.h"
#include "tests/gui/support/MainSectionFixture.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/gui/support/RecordingContext.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/gui/support/UndoableParameterTree.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
const juce::Colour blue (0xff0000ff), white (0xffffffff);

juce::Image greyStrip()
{
    juce::Image strip (juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
    strip.clear (strip.getBounds(), juce::Colour (0xff303030));
    return strip;
}
} // namespace

struct Learning : ::testing::Test
{
    lyrntest::ContainerAssets assets;
    lyrntest::UndoableParameterTree tree;
    corvane::MidiCCManager manager { tree.tree, "", "" };

    corvane::gui::FilmStripImage knob { greyStrip(), 1, false }, other { greyStrip(), 1, false };
    Lyrn2_Layer_Slider layer { "small-knob.png", 127, false };

    Learning()
    {
        knob.setName ("Knob");
        other.setName ("Switch");
        layer.setParameterIDs ("LevelA", "LevelB");
        layer.setSliderStyle (juce::Slider::RotaryVerticalDrag);

        for (auto* c : { static_cast<juce::Component*> (&knob), static_cast<juce::Component*> (&other) })
            c->setBounds (0, 0, 100, 100);

        layer.setBounds (0, 0, 140, 147);
        knob.setMidiCCManager (manager);
        other.setMidiCCManager (manager);
        layer.setMidiCCManager (manager);
    }

    ~Learning() override { lyrntest::expectNoMissingAssets (assets.source); }

    void setLearning (bool on) { manager.tree.setProperty ("learn", on, nullptr); }

    /** Maps a controller to a key, as the manager learns one. */
    void map (const juce::String& key, int cc)
    {
        manager.setLearnTarget (key);
        manager.learnController (cc);
    }
};

namespace
{
/** One learnable key of a control: the shared knob's name or a layer half's ID. */
struct Key
{
    const char* what;
    juce::String id;
    std::function<juce::Component& (Learning&)> control;
    std::function<juce::Component& (Learning&)> overlay;
    std::function<int (Learning&)> mapped;
    std::function<juce::Rectangle<int> (Learning&)> labelInterior; // text only, no outline
    juce::Colour selectedColour;
};

std::vector<Key> keys()
{
    const auto layerBox = [] (Learning& t, int half)
    {
        const auto box = t.layer.getLearnLabelBox();
        const auto upper = box.withHeight (box.getHeight() / 2);
        return (half == 0 ? upper : box.withTrimmedTop (upper.getHeight())).toNearestInt().reduced (3);
    };

    return {
        { "shared knob", "Knob",
          [] (Learning& t) -> juce::Component& { return t.knob; },
          [] (Learning& t) -> juce::Component& { return t.knob.getOverlay(); },
          [] (Learning& t) { return t.knob.getMappedController(); },
          [] (Learning&) { return juce::Rectangle<int> (20, 20, 60, 60); },
          blue },
        { "layer A half", "LevelA",
          [] (Learning& t) -> juce::Component& { return t.layer; },
          [] (Learning& t) -> juce::Component& { return t.layer.getOverlay (0); },
          [] (Learning& t) { return t.layer.getMappedController (0); },
          [=] (Learning& t) { return layerBox (t, 0); },
          Lyrn2_MidiMappable_GUI_Base::getLayerColour (0) },
        { "layer B half", "LevelB",
          [] (Learning& t) -> juce::Component& { return t.layer; },
          [] (Learning& t) -> juce::Component& { return t.layer.getOverlay (1); },
          [] (Learning& t) { return t.layer.getMappedController (1); },
          [=] (Learning& t) { return layerBox (t, 1); },
          Lyrn2_MidiMappable_GUI_Base::getLayerColour (1) },
    };
}

bool isSelected (juce::Component& overlay)
{
    if (auto* shared = dynamic_cast<corvane::gui::MidiMappable_GUI_Base::Overlay*> (&overlay))
        return shared->isSelected();

    return dynamic_cast<Lyrn2_MidiMappable_GUI_Base::Overlay&> (overlay).isSelected();
}

void clickOn (juce::Component& overlay)
{
    overlay.focusGained (juce::Component::focusChangedByMouseClick);
}
} // namespace

TEST_F (Learning, AClickMakesAKeyTheTargetInItsColourAndADoubleClickRemovesOnlyAMapping)
{
    setLearning (true);

    for (const auto& key : keys())
    {
        SCOPED_TRACE (key.what);
        auto& control = key.control (*this);
        auto& overlay = key.overlay (*this);
        const auto textPixels = [&] (juce::Colour c) { return lyrntest::countPixels (lyrntest::ReferenceImages::snapshot (control), key.labelInterior (*this), c); };

        EXPECT_TRUE (overlay.isVisible());
        EXPECT_EQ (key.mapped (*this), -1) << "unmapped: the label reads --";

        // A click on another control first, then on this key.
        clickOn (other.getOverlay());
        EXPECT_FALSE (isSelected (overlay));
        EXPECT_GT (textPixels (white), 0) << "unselected text is white";
        EXPECT_EQ (textPixels (key.selectedColour), 0);

        clickOn (overlay);
        EXPECT_EQ (manager.tree["param"].toString(), key.id);
        EXPECT_TRUE (isSelected (overlay));
        EXPECT_FALSE (other.getOverlay().isSelected());
        EXPECT_GT (textPixels (key.selectedColour), 0) << "the target's text takes its colour";

        // Clicking the focused overlay again writes nothing.
        int paramWrites = 0;
        corvane::ValueTreeListener writes;
        writes.tree = manager.tree;
        writes.propertyChanged = [&] (juce::ValueTree&, const juce::Identifier& p) { paramWrites += p == juce::Identifier ("param") ? 1 : 0; };
        manager.tree.addListener (&writes);
        clickOn (overlay);
        EXPECT_EQ (paramWrites, 0);
        manager.tree.removeListener (&writes);

        // A double-click on an unmapped key changes nothing; on a mapped one it removes that mapping only.
        map ("Switch", 7);
        overlay.mouseDoubleClick (lyrntest::mouseEvent (overlay, { 5, 5 }));
        EXPECT_EQ (manager.getControllerFor ("Switch"), 7);

        map (key.id, 12);
        EXPECT_EQ (key.mapped (*this), 12);
        overlay.mouseDoubleClick (lyrntest::mouseEvent (overlay, { 5, 5 }));
        EXPECT_EQ (key.mapped (*this), -1);
        EXPECT_EQ (manager.getControllerFor (key.id), -1);
        EXPECT_EQ (manager.getControllerFor ("Switch"), 7);

        tree.undo.undo();
        EXPECT_EQ (key.mapped (*this), 12) << "Undo restores the mapping";

        manager.clearAllMappings();
        EXPECT_EQ (key.mapped (*this), -1);
    }
}

TEST_F (Learning, FollowsItsOwnMappingsOnlyAndShowsTheTargetAsLearningStarts)
{
    // Mapped while not learning: the numbers are current once learning starts.
    map ("LevelA", 20);
    map ("LevelB", 21);
    map ("LevelAndMore", 22);
    map ("Knob", 23);
    EXPECT_EQ (layer.getMappedController (0), 20);
    EXPECT_EQ (layer.getMappedController (1), 21);
    EXPECT_EQ (knob.getMappedController(), 23);
    EXPECT_FALSE (knob.getOverlay().isVisible());

    // A mapping's controller changes in place.
    map ("LevelB", 30);
    EXPECT_EQ (layer.getMappedController (1), 30);

    // Removing A keeps B.
    manager.removeMapping ("LevelA");
    EXPECT_EQ (layer.getMappedController (0), -1);
    EXPECT_EQ (layer.getMappedController (1), 30);
    EXPECT_EQ (knob.getMappedController(), 23);

    // Controls built while "param" names them show it selected as learning starts.
    manager.setLearnTarget ("LevelB");
    Lyrn2_Layer_Slider fresh ("small-knob.png", 127, false);
    fresh.setParameterIDs ("LevelA", "LevelB");
    fresh.setMidiCCManager (manager);
    EXPECT_FALSE (fresh.getOverlay (1).isSelected());
    setLearning (true);
    EXPECT_TRUE (fresh.getOverlay (1).isSelected());
    EXPECT_FALSE (fresh.getOverlay (0).isSelected());
    EXPECT_EQ (fresh.getMappedController (1), 30);

    // Learning off hides the overlays; the flags stay until "param" moves.
    setLearning (false);
    EXPECT_FALSE (fresh.getOverlay (0).isVisible());
    EXPECT_TRUE (fresh.getOverlay (1).isSelected());
    manager.setLearnTarget ("Knob");
    EXPECT_FALSE (fresh.getOverlay (1).isSelected());
}

// An editor opened while another editor of the instance is learning: its
// controls, wired then, learn at once. The overlay lies over the control (a
// click reaches it, not the control) and the target shows selected.
TEST_F (Learning, ControlsWiredWhileLearningLearnAtOnce)
{
    map ("Knob", 23);
    setLearning (true);

    for (const juce::String target : { "Knob", "LevelB", "Elsewhere" })
    {
        SCOPED_TRACE (target);
        manager.setLearnTarget (target);

        corvane::gui::FilmStripImage knob2 { greyStrip(), 1, false };
        knob2.setName ("Knob");
        knob2.setBounds (0, 0, 100, 100);
        Lyrn2_Layer_Slider layer2 { "small-knob.png", 127, false };
        layer2.setParameterIDs ("LevelA", "LevelB");
        layer2.setBounds (0, 0, 140, 147);
        knob2.setVisible (true);
        layer2.setVisible (true);
        knob2.setMidiCCManager (manager);
        layer2.setMidiCCManager (manager);

        const struct
        {
            const char* id;
            juce::Component& control;
            juce::Component& overlay;
        } keys[] = {
            { "Knob", knob2, knob2.getOverlay() },
            { "LevelA", layer2, layer2.getOverlay (0) },
            { "LevelB", layer2, layer2.getOverlay (1) },
        };

        for (const auto& key : keys)
        {
            SCOPED_TRACE (key.id);
            EXPECT_TRUE (key.overlay.isVisible());
            EXPECT_EQ (key.control.getComponentAt (key.overlay.getBounds().getCentre()), &key.overlay);
            EXPECT_EQ (isSelected (key.overlay), target == key.id);
        }

        EXPECT_EQ (knob2.getMappedController(), 23);
    }
}

TEST_F (Learning, OverlaysCoverTheControlAndItsHalves)
{
    layer.setBounds (0, 0, 140, 147);
    EXPECT_EQ (layer.getOverlay (0).getBounds(), juce::Rectangle<int> (0, 0, 140, 73));
    EXPECT_EQ (layer.getOverlay (1).getBounds(), juce::Rectangle<int> (0, 73, 140, 74));
    knob.setBounds (0, 0, 31, 17);
    EXPECT_EQ (knob.getOverlay().getBounds(), juce::Rectangle<int> (0, 0, 31, 17));
}

// The label's font shrinks in its steps until the text fits, never below its
// least height, capitals of 5 px at the window's first-open size (it went
// down to 1 px, and a Width switch's "--" had 2 px capitals there), and is
// never narrowed. A text still too wide there ends in an ellipsis after as
// much of its head as fits: JUCE cut "127" to "12" without one. A box with
// no width draws nothing.
TEST (MidiLearnLabel, ShrinksTheFontInStepsThenEndsTheTextInAnEllipsis)
{
    using corvane::gui::MidiLearnLabel;
    const auto least = MidiLearnLabel::leastHeight();
    EXPECT_GE (corvane::gui::ReadableText::capitalHeight (MidiLearnLabel::makeFont (least)), MidiLearnLabel::leastCapitals);
    EXPECT_LT (corvane::gui::ReadableText::capitalHeight (MidiLearnLabel::makeFont (least - 0.1f)), MidiLearnLabel::leastCapitals);

    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    const auto widthAtLeast = [&] (const juce::String& t) { return std::ceil (MidiLearnLabel::makeFont (least).getStringWidthFloat (t)); };

    struct Case
    {
        const char* what;
        juce::String text;
        float width, startHeight, step;
        juce::String shown;
    };

    const Case cases[] = {
        { "fits at once", "127", 200, 40, 0.1f, "127" },
        { "127 in a box that takes a smaller font, tenths", "127", 50, 60, 0.1f, "127" },
        { "127 in a box that takes a smaller font, whole steps", "127", 50, 60, 1.0f, "127" },
        { "a tall box just wide enough at the least height", "127", widthAtLeast ("127"), 1000, 0.1f, "127" },
        { "a pixel narrower (the ellipsis is wider than a digit)", "127", widthAtLeast ("127") - 1, 1000, 0.1f, "1" + ellipsis },
        { "room for one digit", "127", widthAtLeast ("1" + ellipsis), 30, 0.1f, "1" + ellipsis },
        { "a pixel less", "127", widthAtLeast ("1" + ellipsis) - 1, 30, 0.1f, ellipsis },
        { "no room even for the ellipsis", "127", 1, 30, 0.1f, ellipsis },
        { "-- just wide enough", "--", widthAtLeast ("--"), 40, 1.0f, "--" },
        { "a start under the least", "--", 200, 10, 1.0f, "--" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto font = MidiLearnLabel::fitFont (c.text, c.width, c.startHeight, c.step);
        ASSERT_TRUE (font.has_value());

        const auto fits = [&] (float h) { return std::ceil (MidiLearnLabel::makeFont (h).getStringWidthFloat (c.text)) <= c.width; };
        const auto h = font->getHeight();
        EXPECT_GE (h, least);
        EXPECT_LE (h, juce::jmax (least, c.startHeight));
        EXPECT_EQ (font->getHorizontalScale(), 1.0f);
        EXPECT_TRUE (h == least || fits (h));

        // The step before did not fit: the first fitting height of the loop.
        if (h < c.startHeight)
        {
            EXPECT_FALSE (fits (h + c.step));
        }

        // On the step grid from the start height.
        const auto steps = (c.startHeight - h) / c.step;
        EXPECT_TRUE (h == least || std::abs (steps - std::round (steps)) < 1.0e-2f) << steps;

        // What is drawn: the text, or its head and an ellipsis, whole.
        EXPECT_EQ (MidiLearnLabel::fitText (c.text, *font, c.width), c.shown);
        juce::Image image (juce::Image::ARGB, 300, 100, true, juce::SoftwareImageType());
        lyrntest::RecordingContext context (image);
        {
            juce::Graphics g (context);
            g.setColour (white);
            MidiLearnLabel::draw (g, c.text, juce::Rectangle<float> (c.width, 40.0f).withCentre ({ 150.0f, 50.0f }), c.startHeight, c.step);
        }
        EXPECT_EQ (context.text(), c.shown);
        ASSERT_FALSE (context.glyphs.empty());
        EXPECT_EQ (context.glyphs.front().font.getHorizontalScale(), 1.0f);
    }

    EXPECT_FALSE (MidiLearnLabel::fitFont ("127", 0, 30, 0.1f).has_value());
    EXPECT_FALSE (MidiLearnLabel::fitFont ("127", -4, 30, 0.1f).has_value());
    EXPECT_EQ (MidiLearnLabel::getText (-1), "--");
    EXPECT_EQ (MidiLearnLabel::getText (127), "127");
}

// Every learnable control of the instrument window, learning on: its label
// lies over the control as the control draws itself. The face is what the
// control's pixels cover over its whole range (both ends of a slider's travel,
// a switch off and on), the label what learning changes in those pixels, so
// neither comes from the box the control is laid out by. The filter's MODE
// label stood 22 px above the middle of its glass ("Pass" showed below it),
// the knobs' 10 to 18 px below the middle of their rounds, and the effect
// screens' up to 8 px beside their glass.
struct LearnOverlays : lyrntest::MainSectionFixture
{
};

namespace
{
/** The bounds of the pixels that pass the test, empty when none does. */
juce::Rectangle<int> boundsWhere (const juce::Image& image, const std::function<bool (int, int)>& test)
{
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (x, y))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

/** The control at each end of its range: a slider at its minimum and maximum, a button off and on. */
std::vector<std::function<void()>> endsOf (juce::Component& control)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        return { [slider] { slider->setValue (slider->getMinimum(), juce::dontSendNotification); },
                 [slider] { slider->setValue (slider->getMaximum(), juce::dontSendNotification); } };

    if (auto* button = dynamic_cast<juce::Button*> (&control))
        return { [button] { button->setToggleState (false, juce::dontSendNotification); },
                 [button] { button->setToggleState (true, juce::dontSendNotification); } };

    return {};
}
} // namespace

TEST_F (LearnOverlays, EveryLabelLiesOverItsControlAsDrawn)
{
    const auto controls = lyrntest::learnableControls (main);
    ASSERT_GT (controls.size(), 60u);
    auto learn = processor->getMidiCCManager().tree;

    for (auto* control : controls)
    {
        SCOPED_TRACE (control->getName() + " (" + typeid (*control).name() + ")");
        juce::Rectangle<int> face, label;

        for (const auto& setEnd : endsOf (*control))
        {
            setEnd();
            learn.setProperty ("learn", false, nullptr);
            const auto plain = lyrntest::ReferenceImages::snapshot (*control);
            learn.setProperty ("learn", true, nullptr);
            const auto learning = lyrntest::ReferenceImages::snapshot (*control);

            face = face.getUnion (boundsWhere (plain, [&] (int x, int y) { return plain.getPixelAt (x, y).getAlpha() > 0; }));
            label = label.getUnion (boundsWhere (plain, [&] (int x, int y) { return plain.getPixelAt (x, y) != learning.getPixelAt (x, y); }));
        }

        ASSERT_FALSE (face.isEmpty());
        ASSERT_FALSE (label.isEmpty());

        // Centred on the face, to a pixel and a twentieth of it (a knob's arc,
        // open at its foot, reaches further above its centre than its body's
        // shadow below; a thumb's shadow falls below it).
        const auto offset = label.toFloat().getCentre() - face.toFloat().getCentre();
        EXPECT_LE (std::abs (offset.x), 1.0f + 0.05f * (float) face.getWidth()) << "label " << label.toString() << ", face " << face.toString();
        EXPECT_LE (std::abs (offset.y), 1.0f + 0.05f * (float) face.getHeight()) << "label " << label.toString() << ", face " << face.toString();

        // A layer control's halves learn where its two labels meet.
        if (auto* layer = dynamic_cast<Lyrn2_MidiMappable_GUI_Base*> (control))
        {
            EXPECT_NEAR ((float) layer->getOverlay (1).getY(), label.toFloat().getCentreY(), 1.0f);
        }
    }

    learn.setProperty ("learn", false, nullptr);
}
