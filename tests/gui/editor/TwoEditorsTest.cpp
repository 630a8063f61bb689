// Two instances with their editors open in one process, as a host runs
// them: they share JUCE's statics (the default look-and-feel, the desktop,
// the browser font scale) and nothing else.

#include "browser/gui/KvJuce_UPB_Alert.h"
#include "core/GuiAssetSource.h"
#include "editor/GuiColourConstants.h"
#include "editor/Lyrn2_GUI.h"
#include "editor/Lyrn2_Main_Section.h"
#include "gui_lib/UPB_StyleSheet.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <array>

struct TwoEditorsFixture : ::testing::Test
{
    GuiAssetSource assets { lyrntest::GuiContainer::file().getFullPathName() };
    GuiAssetSource::ScopedInstance scopedAssets { assets };
    std::array<std::unique_ptr<Lyrn2AudioProcessor>, 2> processors { std::make_unique<Lyrn2AudioProcessor>(),
                                                                     std::make_unique<Lyrn2AudioProcessor>() };
    std::array<std::unique_ptr<Lyrn2AudioProcessorEditor>, 2> editors { open (0), open (1) };

    ~TwoEditorsFixture() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        for (auto& editor : editors)
            editor.reset();
        lyrntest::pumpMessages();
        browserFontScale = 1.0f;
    }

    std::unique_ptr<Lyrn2AudioProcessorEditor> open (int i)
    {
        auto editor = std::make_unique<Lyrn2AudioProcessorEditor> (*processors[(size_t) i]);
        editor->setVisible (true);
        return editor;
    }

    Lyrn2_GUI& gui (int i) { return editors[(size_t) i]->getContainer().getGUI(); }

    float value (int i, const char* id)
    {
        auto* p = processors[(size_t) i]->getValueTreeState().getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    /** The thumb colour of every scroll bar in the editor, in tree order. */
    static juce::Array<juce::Colour> scrollBarColours (juce::Component& root)
    {
        juce::Array<juce::Colour> colours;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (auto* bar = dynamic_cast<juce::ScrollBar*> (&c))
                colours.add (bar->findColour (juce::ScrollBar::thumbColourId));
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (root);
        return colours;
    }
};

using TwoEditors = TwoEditorsFixture;

TEST_F (TwoEditors, EditsStayWithTheirOwnInstance)
{
    auto& knob = gui (0).getMainSection().controlPanel.gain;
    auto& otherKnob = gui (1).getMainSection().controlPanel.gain;
    const auto otherShown = otherKnob.getValue();
    const auto otherGain = value (1, "MasterGain");

    // A control of the first editor moves the first instance only.
    knob.setValue (knob.getMinimum() + (knob.getMaximum() - knob.getMinimum()) * 0.25, juce::sendNotificationSync);
    lyrntest::pumpMessages();
    EXPECT_NE (value (0, "MasterGain"), otherGain);
    EXPECT_EQ (value (1, "MasterGain"), otherGain);
    EXPECT_EQ (otherKnob.getValue(), otherShown);

    // A host change of the second instance shows in its own editor only.
    const auto shown = knob.getValue();
    auto* gain = processors[1]->getValueTreeState().getParameter ("MasterGain");
    gain->setValueNotifyingHost (gain->getValue() > 0.5f ? 0.1f : 0.9f);
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return otherKnob.getValue() != otherShown; }));
    EXPECT_EQ (knob.getValue(), shown);

    // The edit mode is the instance's own.
    editors[0]->getCommandManager().invokeDirectly (Lyrn2_GUI::editModeB, false);
    EXPECT_EQ ((int) processors[0]->getPerInstanceSettings()["EDIT_MODE"], 1);
    EXPECT_EQ ((int) processors[1]->getPerInstanceSettings()["EDIT_MODE"], 0);
}

TEST_F (TwoEditors, ALayerChosenInOneBankBrowserColoursOnlyItsOwnScrollBars)
{
    for (int chosen : { 0, 1 }) // the first editor's look is not the default, the second's is
    {
        SCOPED_TRACE (chosen);
        const int other = 1 - chosen;
        const auto otherColours = scrollBarColours (*editors[(size_t) other]);
        ASSERT_FALSE (otherColours.isEmpty());

        auto& browser = gui (chosen).getBankBrowser();
        browser.setLayer (1);
        const auto colours = scrollBarColours (browser);
        ASSERT_FALSE (colours.isEmpty());

        for (auto colour : colours)
            EXPECT_EQ (colour, guiColourConstants[1]);

        EXPECT_EQ (scrollBarColours (*editors[(size_t) other]), otherColours);
        browser.setLayer (0);
    }
}

TEST_F (TwoEditors, SizesAreEachInstancesOwnAndTheBrowserFontScaleIsShared)
{
    const auto otherBounds = editors[1]->getBounds();
    const auto otherWidth = processors[1]->getUserSettings()->getProperty ("width");

    editors[0]->setSize (1560, 1052);
    EXPECT_EQ ((int) processors[0]->getUserSettings()->getProperty ("width"), editors[0]->getWidth());
    EXPECT_EQ (processors[1]->getUserSettings()->getProperty ("width"), otherWidth);
    EXPECT_EQ (editors[1]->getBounds(), otherBounds);

    // The browser's text size is one for the whole process: set from the
    // first instance's settings, the second editor has it too, and keeps it
    // when the first closes; a new editor sets it from its own instance.
    processors[0]->getUserSettings()->setProperty ("upbFontSize", 3, nullptr);
    EXPECT_FLOAT_EQ (browserFontScale, 1.3f);
    editors[0].reset();
    EXPECT_FLOAT_EQ (browserFontScale, 1.3f);
    editors[0] = open (1);
    EXPECT_FLOAT_EQ (browserFontScale, 1.0f);
}

struct DisplayTwoEditors : TwoEditorsFixture
{
    void SetUp() override
    {
        if (! lyrntest::DesktopInput::haveDisplay())
            GTEST_SKIP() << "no X display";
    }
};

TEST_F (DisplayTwoEditors, ClosingEitherFirstLeavesTheOtherItsOwnLook)
{
    for (int closedFirst : { 0, 1 })
    {
        SCOPED_TRACE (closedFirst == 0 ? "older editor closed first" : "newer editor closed first");
        editors = {};
        editors[0] = open (0);
        editors[1] = open (1);

        for (auto& editor : editors)
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);

        const int kept = 1 - closedFirst;
        editors[(size_t) closedFirst].reset();
        auto& look = gui (kept).getLookAndFeelOfGui();

        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);
        EXPECT_EQ (&gui (kept).getMainSection().getLookAndFeel(), &look);
        EXPECT_EQ (&gui (kept).getBankBrowser().getLookAndFeel(), &look);

        // Its popup menus...
        auto& preset = gui (kept).getMainSection().reverbPanel.preset;
        preset.mouseDown (lyrntest::mouseEvent (preset, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
        auto* modal = juce::ModalComponentManager::getInstance();
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return modal->getNumModalComponents() > 0; }));
        EXPECT_EQ (&modal->getModalComponent (0)->getLookAndFeel(), &look);
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return modal->getNumModalComponents() == 0; }));

        // ...its dialogs and its alerts.
        auto& container = editors[(size_t) kept]->getContainer();
        container.showSettingsWindow();
        ASSERT_NE (container.getSettingsWindow(), nullptr);
        EXPECT_EQ (&container.getSettingsWindow()->getLookAndFeel(), &look);

        processors[(size_t) kept]->getPatchManager().getErrorChannel().report ("Shown in the editor left open.");
        auto& alerts = gui (kept).getAlertManager();
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return alerts.getNewestAlert() != nullptr; }));
        EXPECT_EQ (&alerts.getNewestAlert()->getLookAndFeel(), &look);

        editors[(size_t) kept].reset();
        EXPECT_EQ (dynamic_cast<Lyrn2_LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }
}

TEST_F (DisplayTwoEditors, AnAlertHoldsOnlyItsOwnEditor)
{
    for (auto& editor : editors)
    {
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return editor->isShowing(); }));
    }

    // What the fresh data root made them report is answered first.
    auto& modal = *juce::ModalComponentManager::getInstance();

    for (auto& processor : processors)
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return processor->getBankManager().getNumPendingJobs() == 0; }));

    lyrntest::pumpMessages();

    while (auto* startupAlert = dynamic_cast<KvJuce_UPB_Alert*> (modal.getModalComponent (0)))
        startupAlert->dismiss();

    ASSERT_EQ (modal.getNumModalComponents(), 0);

    const auto showAlert = [&] (int i)
    {
        processors[(size_t) i]->getPatchManager().getErrorChannel().report ("An alert in one editor.");
        auto& alerts = gui (i).getAlertManager();
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return alerts.getNewestAlert() != nullptr && alerts.getNewestAlert()->isCurrentlyModal(); }));
    };

    // What JUCE asks before it hands a control a mouse or key event.
    const auto blocked = [&] (int i) { return gui (i).getMainSection().controlPanel.gain.isCurrentlyBlockedByAnotherModalComponent(); };

    showAlert (0);
    EXPECT_TRUE (blocked (0)) << "the alert holds its own editor";
    EXPECT_FALSE (blocked (1)) << "another instance's editor stays usable";

    // The newer alert on top frees neither editor.
    showAlert (1);
    EXPECT_TRUE (blocked (0));
    EXPECT_TRUE (blocked (1));

    // Answered, the newer one leaves the older holding its own editor alone.
    gui (1).getAlertManager().getNewestAlert()->dismiss();
    EXPECT_TRUE (blocked (0));
    EXPECT_FALSE (blocked (1));
}
