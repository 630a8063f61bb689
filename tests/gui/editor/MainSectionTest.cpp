// The main section's own behaviour: layer copy and paste with their notices,
// the click-catcher over the panels while the bank browser is open, the
// factory patch that only the first editor under AAX loads, and the effect
// and width switches.

#include "editor/Lyrn2AudioProcessorEditor.h"
#include "editor/Lyrn2_GUI.h"
#include "editor/Lyrn2_Main_Section.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/MissingAssets.h"
#include "tests/gui/support/MouseEvents.h"
#include "tests/gui/support/PhraseRender.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/MessagePump.h"

struct MainSection : lyrntest::PatchFixture
{
    ~MainSection() override
    {
        juce::ModifierKeys::currentModifiers = {};
        editor.reset();
        lyrntest::expectNoMissingAssets (assets.source);
    }

    Lyrn2_GUI& gui()           { return editor->getContainer().getGUI(); }
    Lyrn2_Main_Section& main() { return gui().getMainSection(); }
    juce::ValueTree& settings() { return processor->getPerInstanceSettings(); }

    float value (const juce::String& id) { return plainValue (*processor, id); }

    void set (const juce::String& id, float v)
    {
        auto* p = processor->getValueTreeState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    }

    /** Clicks the button as the mouse does and waits for the notice it shows. */
    void clickAndWait (juce::Button& button, bool shift = false)
    {
        juce::ModifierKeys::currentModifiers = shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        const auto panelsBefore = panels().size();
        button.triggerClick();
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return panels().size() > panelsBefore; }));
        juce::ModifierKeys::currentModifiers = {};
    }

    const KvJuce_NotificationComponent::PanelList& panels() { return gui().getAlertManager().getPanels(); }
    juce::String newestNotice() { return panels().empty() ? juce::String() : panels().back()->getMessage(); }

    lyrntest::ContainerAssets assets;
    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
    std::unique_ptr<Lyrn2AudioProcessorEditor> editor = std::make_unique<Lyrn2AudioProcessorEditor> (*processor);
};

TEST_F (MainSection, CopyTakesTheEditedLayerWithItsBankUnlessShiftIsHeld)
{
    auto& banks = processor->getBankManager();
    ASSERT_TRUE (banks.getSelectedBank (0).isValid() && banks.getSelectedBank (1).isValid()) << "the start patch names both banks";
    set ("LayerATune", 7.0f);
    set ("LayerBTune", -5.0f);

    const juce::String withBank = " bank and parameters copied.\n(Shift-click to copy parameters only).";

    struct Row
    {
        int editMode;
        bool shift;
        int copiedLayer;
        juce::String notice;
    };

    const Row rows[] = {
        { 0, false, 0, "Layer A" + withBank },
        { 0, true, 0, "Layer A parameters copied." },
        { 1, false, 1, "Layer B" + withBank },
        { 1, true, 1, "Layer B parameters copied." },
        // Link and offset mode copy layer A.
        { 2, false, 0, "Layer A" + withBank },
        { 3, true, 0, "Layer A parameters copied." },
    };

    auto& store = processor->getLayerStore().getStore();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.editMode) + (row.shift ? " with Shift" : ""));
        settings().setProperty ("EDIT_MODE", row.editMode, nullptr);
        clickAndWait (main().copyButton, row.shift);

        const auto tune = processor->getValueTreeState().getParameter (row.copiedLayer == 1 ? "LayerBTune" : "LayerATune");
        EXPECT_FLOAT_EQ ((float) store["P0"], tune->getValue());
        const auto bank = store.getChildWithName ("bank");
        EXPECT_EQ (bank.isValid(), ! row.shift);

        if (bank.isValid())
        {
            EXPECT_EQ (bank["path"], banks.getSelectedBank (row.copiedLayer)["path"]);
        }

        EXPECT_EQ (newestNotice(), row.notice);
        EXPECT_EQ (panels().back()->getTitle(), "");
    }
}

TEST_F (MainSection, PasteSetsTheEditedLayerAndIsRefusedWhileLayersAreLinked)
{
    set ("LayerATune", 7.0f);
    set ("LayerBTune", -5.0f);
    settings().setProperty ("EDIT_MODE", 0, nullptr);
    clickAndWait (main().copyButton, true);

    for (const int mode : { 2, 3 })
    {
        SCOPED_TRACE (mode);
        settings().setProperty ("EDIT_MODE", mode, nullptr);
        clickAndWait (main().pasteButton);
        EXPECT_EQ (value ("LayerBTune"), -5.0f);
        EXPECT_EQ (value ("LayerATune"), 7.0f);
        EXPECT_EQ (newestNotice(), "Cannot paste whilst layers are linked.");
    }

    settings().setProperty ("EDIT_MODE", 1, nullptr);
    const auto notices = panels().size();
    main().pasteButton.triggerClick();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return value ("LayerBTune") == 7.0f; }));
    EXPECT_EQ (panels().size(), notices) << "a paste that works says nothing";
}

TEST_F (MainSection, WhileTheBankBrowserIsOpenAClickOnAPanelOnlyClosesIt)
{
    auto& catcher = main().clickCatcher;
    auto& knob = main().voicePanel.tune;
    auto& selectorB = main().getBankSelector (1);
    const auto onKnob = gui().getLocalArea (&main().voicePanel, knob.getBounds()).getCentre();
    const auto onSelectorB = gui().getLocalArea (selectorB.getParentComponent(), selectorB.getBounds()).getCentre();
    const auto reaches = [&] (juce::Point<int> p, juce::Component& c)
    {
        auto* hit = gui().getComponentAt (p);
        return hit == &c || c.isParentOf (hit);
    };

    // Visible exactly while the browser is open, whatever the value's type.
    const std::pair<juce::var, bool> visibility[] = { { 1, true }, { 0, false }, { 2, true }, { false, false } };

    for (const auto& [open, shown] : visibility)
    {
        settings().setProperty ("BankBrowserVisible", open, nullptr);
        EXPECT_EQ (catcher.isVisible(), shown) << open.toString();
        EXPECT_EQ (reaches (onKnob, knob), ! shown) << open.toString();
    }

    // Open: the press on the knob lands on the catcher, whose release closes
    // the browser and leaves the knob as it was.
    settings().setProperty ("BankBrowserVisible", 1, nullptr);
    ASSERT_TRUE (reaches (onKnob, catcher));
    const auto tune = value ("LayerATune");
    const auto inside = catcher.getLocalPoint (&gui(), onKnob.toFloat());
    main().mouseUp (lyrntest::mouseEvent (catcher, inside));
    EXPECT_EQ ((int) settings()["BankBrowserVisible"], 0);
    EXPECT_EQ (value ("LayerATune"), tune);

    // A drag that began outside the section closes nothing.
    settings().setProperty ("BankBrowserVisible", 1, nullptr);
    main().mouseUp (lyrntest::mouseEvent (catcher, inside, juce::ModifierKeys::leftButtonModifier,
                                          catcher.getLocalPoint (&gui(), juce::Point<float> (-40.0f, 500.0f))));
    EXPECT_EQ ((int) settings()["BankBrowserVisible"], 1);

    // The bank selectors lie above the catcher and still take the click.
    ASSERT_TRUE (reaches (onSelectorB, selectorB));
    lyrntest::click (selectorB, selectorB.getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return (int) settings()["BankBrowserVisible"] == 2; }));
}

// Under AAX the processor leaves the first patch to the editor: the first
// editor loads it, a second editor and the other formats never do.
TEST_F (MainSection, OnlyTheFirstEditorUnderAaxLoadsTheFactoryPatch)
{
    struct Loads : KvJuce_UniversalPatchManager::Listener
    {
        void patchAboutToLoad() override { ++count; }
        int count = 0;
    };

    editor.reset(); // one editor at a time, as a host shows them

    using W = juce::AudioProcessor::WrapperType;
    const std::pair<W, int> rows[] = { { W::wrapperType_AAX, 1 }, { W::wrapperType_VST3, 0 }, { W::wrapperType_VST, 0 } };

    for (const auto& [type, firstEditorLoads] : rows)
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (type));
        auto p = makeProcessor (type);
        auto& patches = p->getPatchManager();
        EXPECT_EQ (patches.getCurrentPatchName().isEmpty(), type == W::wrapperType_AAX);

        Loads loads;
        patches.addListener (&loads);
        auto first = std::make_unique<Lyrn2AudioProcessorEditor> (*p);
        lyrntest::pumpMessages();
        EXPECT_EQ (loads.count, firstEditorLoads);
        EXPECT_EQ (patches.getCurrentPatchName(), Lyrn2AudioProcessor::factoryPatchName);

        first.reset();
        auto second = std::make_unique<Lyrn2AudioProcessorEditor> (*p);
        lyrntest::pumpMessages();
        EXPECT_EQ (loads.count, firstEditorLoads);
        second.reset();
        patches.removeListener (&loads);
    }
}

// The section's own switches, clicked as a new user would: each flips its
// parameter and back, and with both layers taken out of the effects the
// reverb leaves the rendered phrase.
TEST_F (MainSection, TheEffectAndWidthSwitchesFlipTheirParametersAndTheSoundFollows)
{
    const std::pair<juce::Button*, const char*> switches[] = {
        { &main().layerAFXSwitch, "LayerAFXState" }, { &main().layerBFXSwitch, "LayerBFXState" },
        { &main().widthButton, "Width" }, { &main().widthOffIcon, "Width" }, { &main().widthOnIcon, "Width" },
    };

    for (const auto& [button, parameterID] : switches)
    {
        const juce::String id (parameterID); // a lambda may not capture a structured binding
        SCOPED_TRACE (id);
        const auto before = value (id);

        for (const auto expected : { 1.0f - before, before })
        {
            button->triggerClick();
            EXPECT_TRUE (lyrntest::pumpUntil ([&] { return value (id) == expected; }));
            EXPECT_EQ (button->getToggleState(), expected >= 0.5f);
        }
    }

    using Render = lyrntest::PhraseRender;
    Render::loadTones (*processor);
    set ("ReverbMix", 0.6f);
    set ("LayerAFXState", 1.0f);
    set ("LayerBFXState", 1.0f);
    const auto wet = Render::render (*processor);
    Render::settle (*processor);

    for (juce::Button* button : std::initializer_list<juce::Button*> { &main().layerAFXSwitch, &main().layerBFXSwitch })
        button->triggerClick();

    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return value ("LayerAFXState") == 0.0f && value ("LayerBFXState") == 0.0f; }));
    EXPECT_GT (Render::largestBandChange (wet, Render::render (*processor)), 1.0);
}
