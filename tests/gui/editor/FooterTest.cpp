// The footer: MIDI learn through the undo manager, undo and redo, the tempo
// field that only shows the per-instance tempo, and both layouts; learning
// ends with the last editor.

#include "core/Lyrn2AudioProcessor.h"
#include "editor/Lyrn2_PluginFooterComponent.h"
#include "tests/gui/ControlTestPanel.h"
#include "tests/gui/support/EditorFixture.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/ReferenceImages.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

// Fixture pairing a processor with the instrument's footer, which is built on the processor's
// value-tree state; every test below drives the footer or the processor directly and reads the
// result back from the CC manager's tree.
struct Footer : ::testing::Test
{
    Footer()
    {
        // The footer is wired to the processor's own settings tree and CC manager; the undo
        // history is cleared after that wiring, so a test's first undo reverses the test's own
        // step and not anything done during construction.
        footer.setPerInstanceSettingsTree (processor.getPerInstanceSettings());
        footer.setMidiCCManager (processor.getMidiCCManager());
        processor.getUndoManager().clearUndoHistory();
    }

    // The CC manager's tree carries the "learn" flag and, as the Clear test counts, one child per
    // mapping.
    juce::ValueTree& mappings() { return processor.getMidiCCManager().tree; }

    // Target first, then the controller, as a moving controller would during learning; the next
    // test shows one undo removes exactly this mapping.
    void learn (const juce::String& id, int cc)
    {
        processor.getMidiCCManager().setLearnTarget (id);
        processor.getMidiCCManager().learnController (cc);
    }

    Lyrn2AudioProcessor processor;
    Lyrn2_PluginFooterComponent footer { processor.getValueTreeState() };
};

TEST_F (Footer, CCTurnsLearningOnThroughTheUndoManagerAndClearShowsOnlyThen)
{
    auto& cc = footer.getLearnButton();
    auto& clear = footer.getClearButton();
    auto& undo = processor.getUndoManager();
    EXPECT_EQ (cc.getButtonText(), "CC");
    EXPECT_EQ (clear.getButtonText(), "Clear");
    EXPECT_TRUE (cc.isVisible());
    EXPECT_FALSE (clear.isVisible());

    // The click's change reaches the tree through the message loop, so the pump waits on "learn";
    // pumpUntil's result is ignored here and a timeout shows up in the next expectation instead.
    cc.triggerClick();
    lyrntest::pumpUntil ([&] { return (bool) mappings()["learn"]; });
    EXPECT_TRUE ((bool) mappings()["learn"]);
    EXPECT_TRUE (processor.getMidiCCManager().isLearning());
    EXPECT_TRUE (cc.getToggleState());
    EXPECT_TRUE (clear.isVisible());

    // Learning CC 74 onto a control; Undo takes the mapping away, not the learning.
    learn ("MasterGain", 74);
    EXPECT_EQ (processor.getMidiCCManager().getControllerFor ("MasterGain"), 74);
    // Undo runs newest first: the learned mapping goes, while the learning started by the earlier
    // click stays on.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (processor.getMidiCCManager().getControllerFor ("MasterGain"), -1);
    EXPECT_TRUE ((bool) mappings()["learn"]);

    // Undo of the click: the toggle follows the tree.
    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE ((bool) mappings()["learn"]);
    EXPECT_FALSE (cc.getToggleState());
    EXPECT_FALSE (clear.isVisible());
    // Redo reapplies the click, and the toggle and Clear button follow the tree back.
    ASSERT_TRUE (undo.redo());
    EXPECT_TRUE (cc.getToggleState());
    EXPECT_TRUE (clear.isVisible());
}

TEST_F (Footer, CCShowsEveryLearnableControlsOverlayUntilClickedAgain)
{
    lyrntest::ContainerAssets assets;
    lyrntest::ControlTestPanel panel (processor);
    panel.setMidiCCManager (processor.getMidiCCManager());

    // Every overlay of every learnable control below the panel (layer controls have two).
    juce::Array<juce::Component*> overlays;
    // Walks the whole child tree; a control of the first type adds one overlay, a layer control of
    // the second type adds both of its overlays (0 and 1).
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* one = dynamic_cast<corvane::gui::MidiMappable_GUI_Base*> (&c))
            overlays.add (&one->getOverlay());

        if (auto* two = dynamic_cast<Lyrn2_MidiMappable_GUI_Base*> (&c))
            overlays.addArray ({ &two->getOverlay (0), &two->getOverlay (1) });

        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (panel);
    // Guards the loop below: with no overlays found, every expectation in it would pass without
    // checking anything.
    ASSERT_GE (overlays.size(), 20);

    // The first click turns learning on and the second turns it off; the wait is on Clear's
    // visibility because it follows the tree.
    for (bool learning : { true, false })
    {
        SCOPED_TRACE (learning ? "learning" : "not learning");
        footer.getLearnButton().triggerClick();
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return footer.getClearButton().isVisible() == learning; }));

        for (auto* overlay : overlays)
            EXPECT_EQ (overlay->isVisible(), learning) << overlay->getParentComponent()->getName();
    }
}

TEST_F (Footer, ClearRemovesEveryMappingAndUndoRestoresThem)
{
    // Two mappings exist before learning starts; Clear only shows while learning, hence the click
    // and the wait.
    learn ("MasterGain", 74);
    learn ("ReverbMix", 20);
    footer.getLearnButton().triggerClick();
    lyrntest::pumpUntil ([&] { return footer.getClearButton().isVisible(); });

    footer.getClearButton().triggerClick();
    lyrntest::pumpUntil ([&] { return mappings().getNumChildren() == 0; });
    EXPECT_EQ (mappings().getNumChildren(), 0);

    // The footer's own Undo button.
    footer.getUndoButton().triggerClick();
    lyrntest::pumpUntil ([&] { return mappings().getNumChildren() == 2; });
    EXPECT_EQ (processor.getMidiCCManager().getControllerFor ("MasterGain"), 74);
    EXPECT_EQ (processor.getMidiCCManager().getControllerFor ("ReverbMix"), 20);

    footer.getRedoButton().triggerClick();
    lyrntest::pumpUntil ([&] { return mappings().getNumChildren() == 0; });
    EXPECT_EQ (mappings().getNumChildren(), 0);
}

TEST_F (Footer, TempoShowsTheHostsTempoAndTakesNoClicks)
{
    auto& tempo = footer.getTempoSlider();
    auto& settings = processor.getPerInstanceSettings();
    // 2600 wide, the instrument's layout, so the tempo slider gets real bounds for the hit test at
    // the end.
    footer.setSize (2600, 45);

    EXPECT_EQ (tempo.getValue(), 120.0); // the stored tempo, from the start
    EXPECT_EQ (tempo.getMinimum(), 30.0);
    EXPECT_EQ (tempo.getMaximum(), 360.0);
    EXPECT_EQ (tempo.getInterval(), 0.0);
    EXPECT_TRUE (tempo.isDoubleClickReturnEnabled());
    EXPECT_EQ (tempo.getDoubleClickReturnValue(), 120.0);

    // No pump before the check: the slider follows the property as soon as it is set.
    settings.setProperty ("GLOBAL_TEMPO", 90.0, nullptr); // as the processor writes the host's tempo
    EXPECT_EQ (tempo.getValue(), 90.0);

    tempo.setValue (140.0);
    // The slider's own change is written back to GLOBAL_TEMPO, but only after messages run, so the
    // pump waits for it.
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return (double) settings["GLOBAL_TEMPO"] == 140.0; }));

    EXPECT_FALSE (tempo.isEnabled());
    // getComponentAt finds nothing on an invisible component; once visible, the slider's centre
    // resolves to the footer itself, so a click there never reaches the disabled slider.
    footer.setVisible (true);
    EXPECT_EQ (footer.getComponentAt (tempo.getBounds().getCentre()), &footer);
}

TEST_F (Footer, LaysOutFromBothEndsWithoutNegativeWidths)
{
    using R = juce::Rectangle<int>;

    // The shared footer, 1000 x 45: the right block is 300 wide at x 700.
    corvane::gui::PluginFooterComponent shared (processor.getValueTreeState());
    shared.setMidiCCManager (processor.getMidiCCManager());
    // From 1000: Clear 700 + 75 = Learn's x 775, + 90 = Undo 865, + 45 = Redo 910, ending at 955;
    // on the left, 22 + 45 = 67 for the tuning slider, and the metronome box starts at 179.
    shared.setSize (1000, 45);
    EXPECT_EQ (shared.getTuningIcon().getBounds(), R (22, 5, 45, 35));
    EXPECT_EQ (shared.getTuningSlider().getBounds(), R (67, 2, 90, 41));
    EXPECT_EQ (shared.getMetronomeBox(), juce::Rectangle<float> (179, 8, 45, 29));
    EXPECT_EQ (shared.getTempoSlider().getBounds(), R (224, 2, 90, 41));
    EXPECT_EQ (shared.getRedoButton().getBounds(), R (910, 9, 45, 33));
    EXPECT_EQ (shared.getUndoButton().getBounds(), R (865, 6, 45, 33));
    EXPECT_EQ (shared.getLearnButton().getBounds(), R (775, 0, 90, 45));
    EXPECT_EQ (shared.getClearButton().getBounds(), R (700, 0, 75, 45));

    // The instrument's, 2600 x 45: no tuning pair.
    footer.setSize (2600, 45);
    EXPECT_EQ (footer.getMetronomeBox(), juce::Rectangle<float> (22, 8, 45, 29));
    EXPECT_EQ (footer.getTempoSlider().getBounds(), R (67, 2, 90, 41));
    EXPECT_EQ (footer.getRedoButton().getBounds(), R (2510, 9, 45, 33));
    EXPECT_EQ (footer.getUndoButton().getBounds(), R (2465, 6, 45, 33));
    EXPECT_EQ (footer.getLearnButton().getBounds(), R (2375, 0, 90, 45));
    EXPECT_EQ (footer.getClearButton().getBounds(), R (2285, 0, 90, 45));
    EXPECT_TRUE (footer.getTuningSlider().getBounds().isEmpty());
    EXPECT_TRUE (footer.getTuningIcon().getBounds().isEmpty());

    // Too small for its items: the later ones get nothing, never less.
    for (auto size : { juce::Point<int> (100, 45), juce::Point<int> (30, 6), juce::Point<int> (0, 0) })
    {
        SCOPED_TRACE (size.toString());

        // Both footers are walked through one pointer type so the same bounds checks apply to
        // each.
        for (auto* bar : { (corvane::gui::PluginFooterComponent*) &footer, &shared })
        {
            bar->setSize (size.x, size.y);

            for (auto* child : bar->getChildren())
            {
                EXPECT_GE (child->getWidth(), 0);
                EXPECT_GE (child->getHeight(), 0);
                EXPECT_GE (child->getX(), 0);
                // jmax keeps the bound at 0 for the zero-width case.
                EXPECT_LE (child->getRight(), juce::jmax (size.x, 0));
            }
        }
    }
}

TEST_F (Footer, LooksAsDrawn)
{
    // The reference image depends on fonts, so the footer's look becomes the default and the
    // typeface cache is emptied, keeping fonts cached by earlier tests out of the snapshot.
    corvane::gui::HeaderComponent_LookAndFeel typefaces; // JUCE asks the default look for typefaces
    juce::LookAndFeel::setDefaultLookAndFeel (&typefaces);
    juce::Typeface::clearTypefaceCache();

    footer.setSize (1300, 45);
    footer.getLearnButton().triggerClick();
    lyrntest::pumpUntil ([&] { return footer.getClearButton().isVisible(); });
    // Taken while learning, so the Clear button is in the image too.
    EXPECT_TRUE (lyrntest::ReferenceImages::committed().matches (lyrntest::ReferenceImages::snapshot (footer), "footer-learning"));
    lyrntest::expectNoMissingAssets();

    // Reset before `typefaces` is destroyed: JUCE holds the default look only by pointer.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

struct FooterInEditors : lyrntest::EditorFixture
{
    // Reaches the footer inside an editor opened by the fixture's openEditor.
    static corvane::gui::PluginFooterComponent& footerOf (Lyrn2AudioProcessorEditor& editor)
    {
        return editor.getContainer().getFrame().getFooter();
    }

    Lyrn2_MidiCCManager& manager() { return processor->getMidiCCManager(); }

    /** CC 7 at full value, as a controller reaches the processor. */
    void moveController7()
    {
        // Fed straight to the CC manager rather than through processBlock, so no audio block is
        // involved.
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 0);
        manager().processMidiBuffer (midi);
    }

    // Normalised value: CC 7 at 127 on a learned mapping should bring it to 1.0.
    float masterGain() { return processor->getValueTreeState().getParameter ("MasterGain")->getValue(); }

    /** The footer's learn buttons read as the tree says. */
    static void expectShows (corvane::gui::PluginFooterComponent& footer, bool learning)
    {
        EXPECT_EQ (footer.getLearnButton().getToggleState(), learning);
        EXPECT_EQ (footer.getClearButton().isVisible(), learning);
    }
};

// Learning left on with no editor to show it would send every controller to
// learning (mapped ones stop working) and map whatever moves to the last target.
TEST_F (FooterInEditors, LearningEndsWithTheLastEditorAndAnEditorOpensOnTheTrueState)
{
    // CC 7 is mapped to MasterGain, then ReverbMix is left as a pending target with no controller.
    manager().setLearnTarget ("MasterGain");
    manager().learnController (7);
    manager().setLearnTarget ("ReverbMix");

    auto first = openEditor();
    footerOf (*first).getLearnButton().triggerClick();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return manager().isLearning(); }));

    // A second editor of the instance opens on the learning under way.
    auto second = openEditor();
    // Opened after learning began, so it has to read the running state rather than start off.
    expectShows (footerOf (*second), true);
    first.reset();
    EXPECT_TRUE (manager().isLearning()) << "one editor still shows it";

    // Closing the last editor clears "learn" in the tree, while the mapping learned earlier
    // remains.
    second.reset();
    EXPECT_FALSE ((bool) manager().tree["learn"]);
    EXPECT_FALSE (manager().isLearning());
    ASSERT_EQ (manager().getControllerFor ("MasterGain"), 7);
    moveController7();
    EXPECT_EQ (masterGain(), 1.0f) << "a mapped controller acts again";
    // CC 7 did not become ReverbMix's controller: learning had already ended when it moved.
    EXPECT_EQ (manager().getControllerFor ("ReverbMix"), -1);

    // Reopened: not learning, and the first click starts it.
    auto reopened = openEditor();
    // A fresh editor starts from the tree, now off, so its first click turns learning on.
    expectShows (footerOf (*reopened), false);
    footerOf (*reopened).getLearnButton().triggerClick();
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return manager().isLearning(); }));
    expectShows (footerOf (*reopened), true);
}
