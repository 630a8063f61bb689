// The slider and button attachments of global and effect controls: names,
// double-click, gestures and undo, automation from the audio thread, and
// parameters an effect lock blocks.

#include "core/AudioThread.h"
#include "core/Lyrn2AudioProcessor.h"
#include "editor/controls/FX_Knob.h"
#include "editor/controls/FX_State_LED.h"
#include "gui_lib/ButtonAttachment.h"
#include "gui_lib/SliderAttachment.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/gui/support/UndoableParameterTree.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct ValueChanges : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++changes; }
    int changes = 0;
};

struct Knob : juce::Slider
{
    Knob() : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox) { setBounds (0, 0, 100, 100); }
};
} // namespace

TEST (SliderAttachment, TakesTheParametersNameRangeAndDefaultAndResetsOnADoubleClickOnly)
{
    lyrntest::UndoableParameterTree tree;
    tree.set ("Knob", 2.0f);
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setName ("Old name");
    slider.setBounds (0, 0, 100, 100);
    corvane::gui::SliderAttachment attachment (tree.parameter ("Knob"), slider, &tree.undo);

    EXPECT_EQ (slider.getName(), "Knob");
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 10.0);
    EXPECT_EQ (slider.getValue(), 2.0);

    // An Alt-click is an ordinary click: no reset.
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    lyrntest::click (slider, { 50, 50 }, alt);
    EXPECT_EQ (slider.getValue(), 2.0);

    slider.mouseDoubleClick (lyrntest::mouseEvent (slider, { 50, 50 }));
    EXPECT_EQ (slider.getValue(), 5.0);
    EXPECT_FLOAT_EQ (tree.get ("Knob"), 5.0f);
}

TEST (SliderAttachment, AMoveIsAGestureAndAnUndoStepAndAnUnchangedValueStartsNeither)
{
    struct Case
    {
        const char* what;
        std::vector<double> values;
        bool dragged;
        int gestures, undoSteps;
        float result;
    };

    const Case cases[] = {
        { "a change", { 7.0 }, false, 1, 1, 7.0f },
        { "the value it has", { 2.0 }, false, 0, 0, 2.0f },
        { "a drag", { 3.0, 4.0, 6.0 }, true, 1, 1, 6.0f },
        { "a drag that changes nothing", { 2.0 }, true, 0, 0, 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        lyrntest::UndoableParameterTree tree;
        tree.set ("Knob", 2.0f);
        tree.startHistory();
        auto& knob = tree.parameter ("Knob");
        lyrntest::GestureRecorder gestures { &knob };
        Knob slider;
        corvane::gui::SliderAttachment attachment (knob, slider, &tree.undo);

        {
            std::unique_ptr<juce::Slider::ScopedDragNotification> drag;

            if (c.dragged)
                drag = std::make_unique<juce::Slider::ScopedDragNotification> (slider);

            for (auto v : c.values)
                slider.setValue (v, juce::sendNotificationSync);
        }

        EXPECT_FLOAT_EQ (tree.get ("Knob"), c.result);
        EXPECT_EQ (gestures.of (knob).begun, c.gestures);
        EXPECT_TRUE (gestures.of (knob).balanced());
        EXPECT_EQ (tree.undoAll(), c.undoSteps);
    }
}

// Host automation on the audio thread moves the slider on the message thread,
// without telling the slider's listeners and so without any gesture.
TEST (SliderAttachment, AutomationMovesTheSliderQuietly)
{
    lyrntest::UndoableParameterTree tree;
    auto& knob = tree.parameter ("Knob");
    lyrntest::GestureRecorder gestures { &knob };
    Knob slider;
    corvane::gui::SliderAttachment attachment (knob, slider, &tree.undo);
    ValueChanges listener;
    slider.addListener (&listener);

    std::thread host ([&]
    {
        const corvane::AudioThread::ScopedMark audio;
        knob.setValueNotifyingHost (knob.convertTo0to1 (8.0f));
    });
    host.join();

    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return slider.getValue() == 8.0; }));
    slider.removeListener (&listener);
    EXPECT_EQ (listener.changes, 0);
    EXPECT_EQ (gestures.of (knob).begun, 0);
}

// A blocked parameter (its effect locked) shows nothing of the values it
// refuses; the slider or button always shows the parameter's real value.
TEST (Attachments, ABlockedParameterKeepsItsControlOnItsRealValue)
{
    lyrntest::UndoableParameterTree tree;
    auto& knob = dynamic_cast<corvane::ProcessorParameterFloat&> (tree.parameter ("Knob"));
    auto& switchParameter = dynamic_cast<corvane::ProcessorParameterInt&> (tree.parameter ("Switch"));
    Knob slider;
    juce::ToggleButton button;
    button.setClickingTogglesState (true);
    corvane::gui::SliderAttachment sliderAttachment (knob, slider, &tree.undo);
    corvane::gui::ButtonAttachment buttonAttachment (switchParameter, button, &tree.undo);

    knob.setBlocked (true);
    switchParameter.setBlocked (true);

    // A host or a controller tries: the parameters and controls stay.
    tree.set ("Knob", 9.0f);
    tree.set ("Switch", 1.0f);
    lyrntest::pumpMessages();
    EXPECT_EQ (slider.getValue(), 5.0);
    EXPECT_FALSE (button.getToggleState());

    // The user tries, by a move, a drag and a click: refused, the controls go
    // back, and the host hears nothing (it would record values the parameters
    // do not hold).
    lyrntest::GestureRecorder host { &knob, &switchParameter };
    slider.setValue (1.0, juce::sendNotificationSync);
    {
        const juce::Slider::ScopedDragNotification drag (slider);
        slider.setValue (2.0, juce::sendNotificationSync);
    }
    button.triggerClick();
    lyrntest::pumpMessages();
    EXPECT_FLOAT_EQ (tree.get ("Knob"), 5.0f);
    EXPECT_EQ (slider.getValue(), 5.0);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (host.order(), "");

    // Nor when a drag asks for its gesture at once.
    corvane::gui::ParameterWriter writer (knob, &tree.undo);
    writer.beginDrag (true);
    writer.set (3.0f);
    writer.endDrag();
    EXPECT_EQ (host.order(), "");

    // Unlocked, both write again.
    knob.setBlocked (false);
    switchParameter.setBlocked (false);
    slider.setValue (1.0, juce::sendNotificationSync);
    button.triggerClick();
    lyrntest::pumpMessages();
    EXPECT_FLOAT_EQ (tree.get ("Knob"), 1.0f);
    EXPECT_EQ (tree.get ("Switch"), 1.0f);
    EXPECT_TRUE (button.getToggleState());
}

// The instrument's effect locks: a patch load leaves a locked effect's knob
// alone, and a controller learned for its on/off state cannot make the LED
// show a state the effect is not in.
TEST (Attachments, ALockedEffectIgnoresPatchLoadsAndControllersOnScreenToo)
{
    lyrntest::ContainerAssets assets;
    Lyrn2AudioProcessor processor;
    auto& tree = processor.getValueTreeState();
    juce::Component panel;
    Lyrn2_GUI_Helpers::FX_Knob depth (panel, tree, "PhaserDepth");
    Lyrn2_GUI_Helpers::FX_State_LED led (panel, tree, "PhaserState");

    const auto depthBefore = depth.getValue();
    const auto stateBefore = tree.getParameter ("PhaserState")->getValue() >= 0.5f;
    ASSERT_EQ (led.getToggleState(), stateBefore);
    processor.getPerInstanceSettings().setProperty ("PhaserLock", true, nullptr);

    juce::ValueTree patch ("patch");
    juce::ValueTree data ("parameter_data");
    data.appendChild (juce::ValueTree ("PARAM", { { "id", "PhaserDepth" }, { "value", depthBefore > 50 ? 10.0 : 90.0 } }), nullptr);
    patch.appendChild (data, nullptr);
    processor.getPatchManager().applyPatch (patch);

    auto& midi = processor.getMidiCCManager();
    midi.tree.appendChild (juce::ValueTree ("MAPPING", { { "id", "PhaserState" }, { "cc", 20 } }), nullptr);
    juce::MidiBuffer controllers;
    controllers.addEvent (juce::MidiMessage::controllerEvent (1, 20, stateBefore ? 0 : 127), 0);
    {
        const corvane::AudioThread::ScopedMark audio;
        midi.processMidiBuffer (controllers);
    }
    lyrntest::pumpMessages();

    EXPECT_EQ (depth.getValue(), depthBefore);
    EXPECT_EQ (corvane::gui::ParameterWriter::currentValue (*tree.getParameter ("PhaserDepth")), (float) depthBefore);
    EXPECT_EQ (tree.getParameter ("PhaserState")->getValue() >= 0.5f, stateBefore);
    EXPECT_EQ (led.getToggleState(), stateBefore);

    // Unlocked, the same controller switches the effect and the LED follows.
    processor.getPerInstanceSettings().setProperty ("PhaserLock", false, nullptr);
    {
        const corvane::AudioThread::ScopedMark audio;
        midi.processMidiBuffer (controllers);
    }
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return led.getToggleState() != stateBefore; }));
    lyrntest::expectNoMissingAssets (assets.source);
}
