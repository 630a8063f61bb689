// The main section in a real window, the mouse handed to the window as the
// windowing system does: while the bank browser is open a drag on a knob
// only closes the browser, while a click on the other layer's bank selector
// still reaches it.

#include "editor/Lyrn2AudioProcessorEditor.h"
#include "editor/Lyrn2_GUI.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/MessagePump.h"

// Installed banks and a start patch: no alert about missing banks comes up
// to take the mouse.
struct DisplayMainSection : lyrntest::PatchFixture
{
    void SetUp() override
    {
        if (! lyrntest::DesktopInput::haveDisplay())
            GTEST_SKIP() << "no X display";
    }

    juce::ValueTree& settings() { return processor->getPerInstanceSettings(); }

    lyrntest::ContainerAssets assets;
    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
};

TEST_F (DisplayMainSection, WhileTheBankBrowserIsOpenAPanelTakesNoMouse)
{
    Lyrn2AudioProcessorEditor editor (*processor);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return editor.isShowing(); }));

    auto& main = editor.getContainer().getGUI().getMainSection();
    auto& knob = main.performancePanel.velocityToVolume; // clear of the open browser
    auto& parameter = *processor->getValueTreeState().getParameter (knob.getName());
    auto& selectorB = main.getBankSelector (1);
    const auto onKnob = editor.getLocalPoint (&knob, knob.getLocalBounds().getCentre().toFloat());
    const auto onSelectorB = editor.getLocalPoint (&selectorB, selectorB.getLocalBounds().getCentre().toFloat());

    using Input = lyrntest::DesktopInput;
    const auto dragKnob = [&]
    {
        Input::press (editor, onKnob, false); // the mouse arrives first
        Input::press (editor, onKnob, true);
        Input::press (editor, onKnob.translated (0.0f, -100.0f), true);
        Input::press (editor, onKnob.translated (0.0f, -100.0f), false);
        lyrntest::pumpMessages();
    };

    // Closed: the drag turns the knob.
    const auto start = parameter.getValue();
    dragKnob();
    ASSERT_NE (parameter.getValue(), start) << "the drag did not reach the knob";

    // Open: the same drag only closes the browser.
    const auto turned = parameter.getValue();
    settings().setProperty ("BankBrowserVisible", 1, nullptr);
    dragKnob();
    EXPECT_EQ ((int) settings()["BankBrowserVisible"], 0);
    EXPECT_EQ (parameter.getValue(), turned);

    // The other layer's selector lies above the catcher.
    settings().setProperty ("BankBrowserVisible", 1, nullptr);
    Input::press (editor, onSelectorB, false);
    Input::press (editor, onSelectorB, true);
    Input::press (editor, onSelectorB, false);
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return (int) settings()["BankBrowserVisible"] == 2; }));

    editor.removeFromDesktop();
}
