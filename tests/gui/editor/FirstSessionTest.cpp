// A first session in the editor, as a new user tries it: touch a control and
// read its value, type a value, learn a controller and undo it, load a patch
// and undo that, pick a larger browser font.

#include "core/UpdatePoller.h"
#include "editor/Lyrn2AudioProcessorEditor.h"
#include "gui_lib/PluginSettingsDialogue.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/MessagePump.h"

struct FirstSession : lyrntest::PatchFixture
{
    FirstSession()
    {
        processor->prepareToPlay (48000.0, 256);
        knob.setName ("MasterGain"); // as a control bound to it is named
        knob.setRange (0.0, 1.0);
        gui().addAndMakeVisible (knob);
    }

    ~FirstSession() override
    {
        gui().removeChildComponent (&knob);
        editor.reset();
        processor->releaseResources();
    }

    Lyrn2_GUI& gui()                        { return editor->getContainer().getGUI(); }
    Lyrn2_PluginHeaderComponent& header()   { return editor->getContainer().getFrame().getHeader(); }
    Lyrn2_PluginFooterComponent& footer()   { return editor->getContainer().getFrame().getFooter(); }
    Lyrn2_Parameter_Display& readOut()      { return header().getParameterDisplay(); }
    juce::String shown()                    { return readOut().getNameLabel().getText() + readOut().getValueLabel().getText(); }
    juce::RangedAudioParameter& gain()      { return *processor->getValueTreeState().getParameter ("MasterGain"); }
    juce::String gainText()                 { return gain().getText (gain().getValue(), 5) + (gain().getLabel().isEmpty() ? "" : " " + gain().getLabel()); }

    void press (juce::Component& target)
    {
        gui().mouseDown (lyrntest::mouseEvent (target, {}));
    }

    /** One audio block carrying these MIDI messages, on this thread. */
    void block (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::AudioBuffer<float> audio (2, 256);
        juce::MidiBuffer midi;

        for (const auto& m : messages)
            midi.addEvent (m, 0);

        processor->processBlock (audio, midi);
    }

    lyrntest::ContainerAssets assets;
    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
    std::unique_ptr<Lyrn2AudioProcessorEditor> editor = std::make_unique<Lyrn2AudioProcessorEditor> (*processor);
    juce::Slider knob;
};

TEST_F (FirstSession, TouchTypeLearnUndoLoadUndoAndALargerFont)
{
    auto& undo = processor->getUndoManager();
    auto& manager = processor->getPatchManager();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! readOut().isBusy(); }));
    const auto startPatch = manager.getCurrentPatchName();
    ASSERT_TRUE (startPatch.isNotEmpty());
    EXPECT_EQ (readOut().getNameLabel().getText(), startPatch);

    // Touch the knob: its name and value.
    knob.setValue (gain().getValue(), juce::dontSendNotification);
    press (knob);
    EXPECT_EQ (shown(), gain().getName (50) + ": " + gainText());

    // Type a value into the read-out: the parameter reads the text itself.
    auto& field = readOut().getValueLabel();
    field.showEditor();
    ASSERT_NE (field.getCurrentTextEditor(), nullptr);
    field.getCurrentTextEditor()->setText ("-6", false);
    field.hideEditor (false);
    EXPECT_FLOAT_EQ (gain().getValue(), gain().getValueForText ("-6"));

    // Learn CC 74 onto the knob: CC in the footer, the knob as the target, the controller moved.
    footer().getLearnButton().triggerClick();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return processor->getMidiCCManager().isLearning(); }));
    undo.beginNewTransaction();
    processor->getMidiCCManager().setLearnTarget ("MasterGain");
    block ({ juce::MidiMessage::controllerEvent (1, 74, 10) });
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return processor->getMidiCCManager().getControllerFor ("MasterGain") == 74; }));
    footer().getLearnButton().triggerClick();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! processor->getMidiCCManager().isLearning(); }));

    // The controller now moves the knob's parameter from the audio thread, and the read-out shows it.
    const auto typed = gain().getValue();
    block ({ juce::MidiMessage::controllerEvent (1, 74, 127) });
    ASSERT_NE (gain().getValue(), typed);
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return readOut().getValueLabel().getText() == gainText(); }));

    // Undo, twice with the footer's button: learning back on, then the mapping gone.
    footer().getUndoButton().triggerClick();
    footer().getUndoButton().triggerClick();
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return processor->getMidiCCManager().getControllerFor ("MasterGain") == -1; }));

    // Load a patch, then undo it: the read-out names each patch and shows no parameter.
    undo.beginNewTransaction();
    manager.selectPatchByName ("Vellum Air Choir");
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! readOut().isBusy(); }));
    EXPECT_EQ (shown(), "Vellum Air Choir");
    footer().getUndoButton().triggerClick();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return manager.getCurrentPatchName() == startPatch && ! readOut().isBusy(); }));
    // Two ticks of the read-out's poll: any parameter stored during the undo would show.
    lyrntest::pumpMessages();
    for (int tick = 0; tick < 2; ++tick)
        juce::SharedResourcePointer<corvane::UpdatePoller>()->runPending();
    EXPECT_EQ (shown(), startPatch);
    EXPECT_EQ (readOut().getShownParameter(), nullptr);

    // A larger browser font from the settings dialogue (its window is a display test's): 150 %.
    corvane::gui::PluginSettingsDialogue dialogue (processor->getUserSettings(), PluginGUIContainer::createSettingsList(), processor.get());
    dialogue.getSettingsWindow().getSettingsComponent().getRow (3).setSelectedItemIndex (5, juce::sendNotificationSync);
    EXPECT_EQ ((int) (*processor->getUserSettings())["upbFontSize"], 5);

    for (auto* list : gui().getBankBrowser().getLists())
        EXPECT_EQ (list->getRowHeight(), 52); // trunc (35 x 1.5)
}
