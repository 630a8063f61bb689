// The effect panels inside the instrument GUI: the LED, lock and overlay, the
// locks (undoable, restored, holding a patch load off the effect), the synced
// phaser rate, the ensemble's shared place, the reverb preset read-out, and
// the sound following an edit on each panel.

#include "core/ProcessorParameterBase.h"
#include "tests/gui/support/MainSectionFixture.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/gui/support/PhraseRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

struct EffectPanels : lyrntest::MainSectionFixture
{
    static bool takesClicks (juce::Component& c)
    {
        bool self = false, children = false;
        c.getInterceptsMouseClicks (self, children);
        return self;
    }

    struct Panel
    {
        const char* lock;
        Lyrn2_Effect_Panel_Base* base;
        juce::Component* panel;
        const char* box;
    };

    std::vector<Panel> panels()
    {
        return { { "PhaserLock", &main.phaserPanel, &main.phaserPanel, "Phaser" },
                 { "ChorusLock", &main.chorusPanel, &main.chorusPanel, "Chorus" },
                 { "EnsembleLock", &main.ensemblePanel, &main.ensemblePanel, "Ensemble" },
                 { "ReverbLock", &main.reverbPanel, &main.reverbPanel, "Reverb" } };
    }
};

// Where each control sits: MainSectionLayoutTest. Here what the box table
// must hold for the LED, the lock and the overlay, and their order.
TEST_F (EffectPanels, TheLedLockAndOverlaySitAroundEachPanelAndStackInOrder)
{
    auto& c = main.chorusPanel;

    // LED and lock: 40 x 40 around (panel x + 34, 855) and (panel right - 34, 855);
    // the overlay covers the panel, the chorus's one pixel wider.
    for (const auto& panel : panels())
    {
        SCOPED_TRACE (panel.box);
        const auto box = inGui (*panel.panel);
        EXPECT_EQ (inGui (panel.base->led), juce::Rectangle<int> (box.getX() + 15, 836, 40, 40));
        EXPECT_EQ (inGui (panel.base->lockButton), juce::Rectangle<int> (box.getRight() - 53, 836, 40, 40));
        EXPECT_EQ (inGui (panel.base->overlay), box.withWidth (panel.panel == &c ? 436 : box.getWidth()));
        EXPECT_TRUE (panel.base->led.isVisible());
        EXPECT_TRUE (panel.base->lockButton.isVisible());

        // Overlay above the controls, lock above the overlay.
        const auto order = [&] (juce::Component& child) { return panel.panel->getIndexOfChildComponent (&child); };
        EXPECT_EQ (order (panel.base->lockButton), panel.panel->getNumChildComponents() - 1);
        EXPECT_EQ (order (panel.base->overlay), panel.panel->getNumChildComponents() - 2);
    }

    EXPECT_EQ (main.phaserPanel.led.getName(), "PhaserState");
    EXPECT_EQ (main.reverbPanel.led.getName(), "ReverbState");
}

// As a new user tries them: every knob and screen of the four panels moves
// its parameter under a drag or click of the mouse, every switch flips its own.
TEST_F (EffectPanels, EveryControlTurnsOrSwitches)
{
    int tried = 0;

    for (const auto& panel : panels())
    {
        for (auto* child : panel.panel->getChildren())
        {
            const auto id = child->getName();
            auto* parameter = processor->getValueTreeState().getParameter (id);

            if (parameter == nullptr || ! child->isVisible())
                continue;

            SCOPED_TRACE (id);
            const auto before = parameter->getValue();
            ++tried;

            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                click (*button);
                EXPECT_NE (button->getToggleState(), before >= 0.5f);
            }
            else
            {
                // A drag upwards turns a knob; a screen steps on the release.
                const auto centre = child->getLocalBounds().getCentre().toFloat();
                const auto above = centre.translated (0.0f, -80.0f);
                child->mouseDown (lyrntest::mouseEvent (*child, centre));
                child->mouseDrag (lyrntest::mouseEvent (*child, above, juce::ModifierKeys::leftButtonModifier, centre));
                child->mouseUp (lyrntest::mouseEvent (*child, above, juce::ModifierKeys::leftButtonModifier, centre));
                lyrntest::pumpMessages();
            }

            EXPECT_NE (parameter->getValue(), before);
        }
    }

    // Every knob, screen, switch and LED but the hidden tone knob.
    EXPECT_EQ (tried, 8 + 5 + 5 + 8);

    // The preset display steps too (the processor then loads that preset).
    auto& preset = main.reverbPanel.preset;
    const auto bottom = preset.getLocalBounds().getCentre().toFloat().withY ((float) preset.getHeight() - 2.0f);
    lyrntest::click (preset, bottom);
    EXPECT_EQ ((int) settings()["ReverbPreset"], 1);
}

// Each lock: a click locks and dims the panel and its controls take no
// clicks; one Undo unlocks; the lock also blocks the effect's parameters.
TEST_F (EffectPanels, ALockClickLocksAndDimsThePanelAndOneUndoUnlocksIt)
{
    for (const auto& panel : panels())
    {
        SCOPED_TRACE (panel.lock);
        auto& base = *panel.base;
        ASSERT_FALSE ((bool) settings()[panel.lock]);
        EXPECT_FALSE (base.overlay.isVisible());
        EXPECT_TRUE (base.lockButton.getOffImage().isValid());

        click (base.lockButton);
        EXPECT_TRUE ((bool) settings()[panel.lock]);
        EXPECT_TRUE (base.lockButton.getToggleState());
        EXPECT_TRUE (base.overlay.isVisible());

        // A click on the LED now lands on the overlay; the lock still takes its own.
        const auto ledCentre = base.led.getBounds().getCentre();
        EXPECT_EQ (panel.panel->getComponentAt (ledCentre), &base.overlay);
        EXPECT_EQ (panel.panel->getComponentAt (base.lockButton.getBounds().getCentre()), &base.lockButton);

        auto* blocked = dynamic_cast<corvane::ProcessorParameterBase*> (
            processor->getValueTreeState().getParameter (base.parameterIDs[0]));
        ASSERT_NE (blocked, nullptr);
        EXPECT_TRUE (blocked->isBlocked());

        ASSERT_TRUE (undo().undo());
        EXPECT_FALSE ((bool) settings()[panel.lock]);
        EXPECT_FALSE (base.lockButton.getToggleState());
        EXPECT_FALSE (base.overlay.isVisible());
        EXPECT_EQ (panel.panel->getComponentAt (ledCentre), &base.led);
        EXPECT_FALSE (blocked->isBlocked());
    }
}

TEST_F (EffectPanels, ARestoredLockOpensDimmedAndALockedPanelIgnoresAPatchLoad)
{
    editor.reset();
    set ("ReverbMix", 0.25f);
    set ("ChorusMix", 0.25f);
    settings().setProperty ("ReverbLock", true, nullptr);
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    // A new instance restored from the host's chunk, then its editor.
    processor = std::make_unique<Lyrn2AudioProcessor>();
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    auto restored = openEditor();
    auto& reverb = guiOf (*restored).getMainSection().reverbPanel;
    auto& chorus = guiOf (*restored).getMainSection().chorusPanel;

    EXPECT_TRUE (reverb.overlay.isVisible());
    EXPECT_TRUE (reverb.lockButton.getToggleState());
    EXPECT_FALSE (takesClicks (reverb.preset));
    EXPECT_FALSE (chorus.overlay.isVisible());
    EXPECT_DOUBLE_EQ (reverb.mix.getValue(), 0.25);

    // A patch that sets both mixes: only the unlocked chorus follows it.
    juce::ValueTree patch ("patch");
    juce::ValueTree data ("parameter_data");
    for (const auto* id : { "ReverbMix", "ChorusMix" })
        data.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", 0.75 } }), nullptr);
    patch.appendChild (data, nullptr);
    processor->getPatchManager().applyPatch (patch);
    lyrntest::pumpMessages();

    EXPECT_FLOAT_EQ (value ("ReverbMix"), 0.25f);
    EXPECT_DOUBLE_EQ (reverb.mix.getValue(), 0.25);
    EXPECT_FLOAT_EQ (value ("ChorusMix"), 0.75f);
    EXPECT_DOUBLE_EQ (chorus.mix.getValue(), 0.75);

    // Unlocked, the display takes clicks again.
    settings().setProperty ("ReverbLock", false, nullptr);
    EXPECT_TRUE (takesClicks (reverb.preset));
    EXPECT_FALSE (reverb.overlay.isVisible());
}

TEST_F (EffectPanels, ASyncedPhaserRateSnapsToSixteenRatesWhateverArrives)
{
    auto& rate = main.phaserPanel.rate;
    set ("PhaserSync", 1.0f);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return rate.synced; }));

    using Knob = Lyrn2_Phaser_Panel::PhaserRateKnob;
    const std::pair<double, float> snaps[] = {
        { 0.5, 0.4667f }, { 0.0, 0.0f }, { 1.0, 1.0f }, { 0.99, 0.9333f },
        // values from a damaged state stay within the sixteen
        { -0.5, 0.0f }, { 7.0, 1.0f }, { 1.0e300, 1.0f }, { -1.0e300, 0.0f },
        { std::numeric_limits<double>::quiet_NaN(), 0.0f },
    };

    for (const auto& [attempted, shown] : snaps)
        EXPECT_FLOAT_EQ (Knob::syncedRate (attempted), shown) << attempted;

    EXPECT_FLOAT_EQ ((float) rate.snapValue (0.5, juce::Slider::absoluteDrag), 0.4667f);

    // Sync off by the host (or a mapped controller): the knob moves freely.
    set ("PhaserSync", 0.0f);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! rate.synced; }));
    EXPECT_EQ (rate.snapValue (0.5, juce::Slider::absoluteDrag), 0.5);

    // And the sync button turns it on again.
    click (main.phaserPanel.sync);
    EXPECT_FLOAT_EQ (value ("PhaserSync"), 1.0f);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return rate.synced; }));
}

TEST_F (EffectPanels, TheEnsembleTypeShowsVoicesOrToneInOnePlace)
{
    auto& e = main.ensemblePanel;
    const std::tuple<float, bool> cases[] = { { 0.0f, true }, { 1.0f, false }, { 0.0f, true } };

    for (const auto& [type, voicesShown] : cases)
    {
        SCOPED_TRACE (type);
        set ("EnsembleType", type);
        ASSERT_TRUE (lyrntest::pumpUntil ([&, shown = voicesShown] { return e.voices.isVisible() == shown; }));
        EXPECT_NE (e.tone.isVisible(), voicesShown);
    }

    // The switch's click changes the type, and with it the shown control.
    click (e.type);
    EXPECT_FLOAT_EQ (value ("EnsembleType"), 1.0f);
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return e.tone.isVisible() && ! e.voices.isVisible(); }));
}

TEST_F (EffectPanels, TheReverbPresetDisplayShowsThePresetPlusOneAndWritesItThroughTheUndoStep)
{
    auto& preset = main.reverbPanel.preset;

    // The per-instance value, whatever it holds, shows one more, within 1 to 5.
    const std::pair<juce::var, double> shown[] = { { 0, 1.0 }, { 4, 5.0 }, { 2.0, 3.0 }, { 9, 5.0 }, { -3, 1.0 }, { "x", 1.0 } };

    for (const auto& [stored, display] : shown)
    {
        SCOPED_TRACE (stored.toString());
        settings().setProperty ("ReverbPreset", stored, nullptr);
        EXPECT_DOUBLE_EQ (preset.getValue(), display);
    }

    settings().setProperty ("ReverbPreset", 0, nullptr);

    // "3 (Medium)" writes 2 (as a floating-point value) into the undo step
    // before it: one Undo takes back the lock click and the preset together.
    ASSERT_EQ (preset.getMenu().getNumItems(), 5);
    click (main.reverbPanel.lockButton);
    click (main.reverbPanel.lockButton);
    ASSERT_FALSE ((bool) settings()["ReverbLock"]);
    preset.handleMenuResult (3);
    EXPECT_TRUE (settings()["ReverbPreset"].isDouble());
    EXPECT_EQ ((int) settings()["ReverbPreset"], 2);
    EXPECT_DOUBLE_EQ (preset.getValue(), 3.0);

    ASSERT_TRUE (undo().undo());
    EXPECT_EQ ((int) settings()["ReverbPreset"], 0);
    EXPECT_TRUE ((bool) settings()["ReverbLock"]);
    EXPECT_DOUBLE_EQ (preset.getValue(), 1.0);

    // The wheel does nothing.
    EXPECT_FALSE (preset.isScrollWheelEnabled());
    juce::MouseWheelDetails wheel { 0.0f, 1.0f, false, false, false };
    preset.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                             0.0f, 0.0f, &preset, &preset, juce::Time::getCurrentTime(), {},
                                             juce::Time::getCurrentTime(), 1, false),
                           wheel);
    EXPECT_DOUBLE_EQ (preset.getValue(), 1.0);

    // The popup's rows follow the editor's scale.
    main.reverbPanel.setScaleTransform (juce::AffineTransform::scale (0.5f));
    EXPECT_FLOAT_EQ (preset.popupItemHeight, 25.0f);
}

// One control of each effect panel, turned on the panel, changes the
// rendered sound.
TEST_F (EffectPanels, TheSoundFollowsAnEditOnEachPanel)
{
    lyrntest::PhraseRender::loadTones (*processor);

    for (const auto* id : { "LayerAFXState", "LayerBFXState", "PhaserState", "ChorusState", "EnsembleState", "ReverbState" })
        set (id, 1.0f);
    for (const auto* id : { "PhaserMix", "ChorusMix", "EnsembleMix", "ReverbMix" })
        set (id, 0.0f);
    set ("PhaserDepth", 1.0f);
    set ("ChorusDepth", 1.0f);
    set ("EnsembleDetune", 1.0f);
    settings().setProperty ("ReverbPreset", 0, nullptr);

    auto& r = main.reverbPanel;
    const std::pair<const char*, std::function<void()>> edits[] = {
        { "nothing (the measure's own spread)", [] {} },
        { "phaser mix", [&] { main.phaserPanel.mix.setValue (1.0, juce::sendNotificationSync); } },
        { "chorus mix", [&] { main.chorusPanel.mix.setValue (1.0, juce::sendNotificationSync); } },
        { "ensemble mix", [&] { main.ensemblePanel.mix.setValue (1.0, juce::sendNotificationSync); } },
        { "reverb preset 5 (with the mix up)", [&]
          {
              r.mix.setValue (0.5, juce::sendNotificationSync);
              lyrntest::PhraseRender::render (*processor);
              r.preset.handleMenuResult (5);
          } },
    };

    for (const auto& [what, edit] : edits)
    {
        SCOPED_TRACE (what);
        const auto before = lyrntest::PhraseRender::render (*processor);
        ASSERT_GT (lyrntest::PhraseRender::rms (before), 1.0e-4);
        edit();
        const auto after = lyrntest::PhraseRender::render (*processor);
        const auto change = lyrntest::PhraseRender::largestBandChange (before, after);
        const auto rmsBefore = lyrntest::PhraseRender::rms (before), rmsAfter = lyrntest::PhraseRender::rms (after);
        SCOPED_TRACE ("largest band change " + juce::String (change) + " dB, RMS " + juce::String (rmsBefore) + " -> "
                      + juce::String (rmsAfter));

        if (juce::String (what).startsWith ("nothing"))
            EXPECT_LT (change, 0.3);
        else
            EXPECT_GT (change, 1.0);
    }
}
