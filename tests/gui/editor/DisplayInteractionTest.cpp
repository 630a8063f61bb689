// The editor in a real window, used as a user does: the mouse handed to the
// window's peer as the windowing system does, keys typed on the X display.
// Every row checks what the event reached (a parameter, a property, a
// mapping), not only that it was taken.

#include "editor/LayoutBoxes.h"
#include "editor/Lyrn2AudioProcessorEditor.h"
#include "editor/Lyrn2_GUI.h"
#include "gui_lib/PluginSettingsDialogue.h"
#include "tests/gui/support/ContainerAssets.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/library/PatchFixture.h"
#include "tests/support/MessagePump.h"

#include <atomic>
#include <cmath>
#include <functional>

namespace
{
using Input = lyrntest::DesktopInput;

/** Mouse events for any component of a window, handed to the window's peer. */
struct Mouse
{
    static void at (juce::Component& c, juce::Point<float> local, juce::ModifierKeys buttons)
    {
        auto* top = c.getTopLevelComponent();
        auto* peer = top->getPeer();
        ASSERT_NE (peer, nullptr) << "not on the desktop";
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, top->getLocalPoint (&c, local), buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    static void click (juce::Component& c, juce::Point<float> local, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        at (c, local, {});
        at (c, local, button);
        at (c, local, {});
    }

    static void doubleClick (juce::Component& c, juce::Point<float> local)
    {
        click (c, local);
        at (c, local, juce::ModifierKeys::leftButtonModifier);
        at (c, local, {});
    }

    /** A press, one move by delta (in the component's own pixels) and a release. */
    static void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> delta)
    {
        at (c, from, {});
        at (c, from, juce::ModifierKeys::leftButtonModifier);
        at (c, from + delta, juce::ModifierKeys::leftButtonModifier);
        at (c, from + delta, {});
    }

    static juce::Point<float> centre (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }
};

/** Holds Shift down on the X display while it lives; the focused window
    hears it as a user's key. */
struct HeldShift
{
    HeldShift()
    {
        EXPECT_TRUE (Input::xdotool ({ "keydown", "shift" }));
        EXPECT_TRUE (lyrntest::pumpUntil ([] { return juce::ModifierKeys::getCurrentModifiers().isShiftDown(); }))
            << "the window did not hear Shift";
    }

    ~HeldShift()
    {
        Input::xdotool ({ "keyup", "shift" });
        lyrntest::pumpUntil ([] { return ! juce::ModifierKeys::getCurrentModifiers().isShiftDown(); });
    }
};

/** JUCE shows a popup menu in a window of its own, modal while it is up:
    it is found on the modal stack, its items by their accessible titles. */
struct Menu
{
    static juce::Component* shown()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = modal.getNumModalComponents(); --i >= 0;)
            if (auto* c = modal.getModalComponent (i); c != nullptr && c->isShowing() && hasRole (*c, juce::AccessibilityRole::popupMenu))
                return c;

        return nullptr;
    }

    /** Waits for a menu to show; null when none did. */
    static juce::Component* waitForOne()
    {
        lyrntest::pumpUntil ([] { return shown() != nullptr; });
        return shown();
    }

    /** The height of the first item on the screen. */
    static int itemHeight (juce::Component& menu)
    {
        int height = 0;
        forEachItem (menu, [&] (juce::Component& c, const juce::String&) { if (height == 0) height = c.getScreenBounds().getHeight(); });
        return height;
    }

    static juce::StringArray items (juce::Component& menu)
    {
        juce::StringArray texts;
        forEachItem (menu, [&] (juce::Component&, const juce::String& text) { texts.add (text); });
        return texts;
    }

    /** Picks the item with this text through its accessibility handler,
        as a screen reader does (the item's own press action). */
    static bool pick (juce::Component& menu, const juce::String& text)
    {
        juce::AccessibilityHandler* found = nullptr;
        forEachItem (menu, [&] (juce::Component& c, const juce::String& t) { if (t == text) found = c.getAccessibilityHandler(); });

        if (found == nullptr)
        {
            ADD_FAILURE() << "no item " << text << " in " << items (menu).joinIntoString (", ");
            return false;
        }

        return found->getActions().invoke (juce::AccessibilityActionType::press);
    }

    /** The X pointer where no window is: a menu follows the pointer over it
        as well as the keys. */
    static bool movePointerAway()
    {
        const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        const auto corner = juce::Desktop::getInstance().getDisplays().logicalToPhysical (area.getBottomRight() - juce::Point<int> (1, 1));
        return Input::xdotool ({ "mousemove", juce::String (corner.x), juce::String (corner.y) });
    }

private:
    static bool hasRole (juce::Component& c, juce::AccessibilityRole role)
    {
        auto* handler = c.getAccessibilityHandler();
        return handler != nullptr && handler->getRole() == role;
    }

    static void forEachItem (juce::Component& parent, const std::function<void (juce::Component&, const juce::String&)>& use)
    {
        for (auto* child : parent.getChildren())
        {
            if (hasRole (*child, juce::AccessibilityRole::menuItem))
                use (*child, child->getAccessibilityHandler()->getTitle());

            forEachItem (*child, use);
        }
    }
};

/** Counts a parameter's gestures as a host hears them. */
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    explicit GestureCount (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCount() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    std::atomic<int> begins { 0 }, ends { 0 };
};

} // namespace

// Installed banks and a start patch: no alert about missing banks takes the mouse.
struct DisplayInteraction : lyrntest::PatchFixture
{
    void SetUp() override
    {
        if (! Input::haveDisplay())
            GTEST_SKIP() << "no X display";

        editor = std::make_unique<Lyrn2AudioProcessorEditor> (*processor);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return editor->isShowing(); }));
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    /** Keys need the window to have the keyboard focus, and JUCE to have
        heard so (a menu closes at once while JUCE thinks the process is in
        the background). */
    bool focusWindow() { return Input::focus (*editor); }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->getValueTreeState().getParameter (id); }
    float value (const juce::String& id) { auto& p = parameter (id); return p.convertFrom0to1 (p.getValue()); }

    void setNormalised (const juce::String& id, float v)
    {
        parameter (id).setValueNotifyingHost (v);
        lyrntest::pumpMessages();
    }

    juce::ValueTree& settings() { return processor->getPerInstanceSettings(); }
    juce::ValueTree& user() { return *processor->getUserSettings(); }
    Lyrn2_GUI& gui() { return editor->getContainer().getGUI(); }
    Lyrn2_Main_Section& main() { return gui().getMainSection(); }

    lyrntest::ContainerAssets assets;
    std::unique_ptr<Lyrn2AudioProcessor> processor = makeProcessor();
    std::unique_ptr<Lyrn2AudioProcessorEditor> editor;
};

// A plain drag moves a control by the drag over its sensitivity (the pixels
// for the whole range, in the control's own pixels); in layer B mode a layer
// control writes only B, in link mode both layers.
TEST_F (DisplayInteraction, DragsMoveControlsByTheirSensitivity)
{
    using Control = std::function<juce::Slider& (Lyrn2_Main_Section&)>;

    struct Row
    {
        const char* name;
        Control control;
        juce::Point<float> delta;
        float sensitivity;
        int editMode;
        const char* moved;   // the parameters that follow the drag
        const char* unmoved; // "" or a parameter that keeps its value
    };

    const Control velocityKnob = [] (auto& m) -> juce::Slider& { return m.performancePanel.velocityToVolume; };
    const Row rows[] = {
        { "layer knob",       velocityKnob, { 0.0f, -100.0f }, 250.0f, 0, "LayerAVelocityToVolume", "LayerBVelocityToVolume" },
        { "layer knob, B",    velocityKnob, { 0.0f, -100.0f }, 250.0f, 1, "LayerBVelocityToVolume", "LayerAVelocityToVolume" },
        { "layer knob, link", velocityKnob, { 0.0f, -100.0f }, 250.0f, 2, "LayerAVelocityToVolume LayerBVelocityToVolume", "" },
        { "envelope slider",  [] (auto& m) -> juce::Slider& { return m.ampEnvelopePanel.attack; }, { 0.0f, -112.0f }, 281.0f, 0, "LayerAAmpEnvelopeAttack", "" },
        { "pan slider",       [] (auto& m) -> juce::Slider& { return m.voicePanel.pan; },           { -84.0f, 0.0f },  210.0f, 0, "LayerAPan", "" },
        { "balance slider",   [] (auto& m) -> juce::Slider& { return m.controlPanel.balance; },     { 78.0f, 0.0f },   196.0f, 0, "MasterBalance", "" },
        { "global knob",      [] (auto& m) -> juce::Slider& { return m.controlPanel.gain; },        { 0.0f, 60.0f },   250.0f, 0, "MasterGain", "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        settings().setProperty ("EDIT_MODE", row.editMode, nullptr);
        const auto moved = juce::StringArray::fromTokens (row.moved, false);

        for (const auto& id : moved)
            setNormalised (id, 0.5f);

        if (*row.unmoved != 0)
            setNormalised (row.unmoved, 0.1f);

        auto& control = row.control (main());
        Mouse::drag (control, Mouse::centre (control), row.delta);
        lyrntest::pumpMessages();

        const auto along = row.delta.x != 0.0f ? row.delta.x : -row.delta.y;

        for (const auto& id : moved)
        {
            SCOPED_TRACE (id.toStdString());
            EXPECT_NEAR (parameter (id).getValue(), 0.5f + along / row.sensitivity, 0.004f);
        }

        if (*row.unmoved != 0)
        {
            EXPECT_FLOAT_EQ (parameter (row.unmoved).getValue(), 0.1f);
        }
    }

    settings().setProperty ("EDIT_MODE", 0, nullptr);
}

// Tune moves in whole semitones; with Shift held the drag turns fine (and,
// as on every control, velocity-sensitive: slower than a plain drag).
TEST_F (DisplayInteraction, ShiftMakesTuneFineAndDragsSlow)
{
    ASSERT_TRUE (focusWindow());
    auto& tune = main().voicePanel.tune;
    auto& knob = main().performancePanel.velocityToVolume;
    const juce::Point<float> up { 0.0f, -37.0f };

    setNormalised ("LayerATune", 0.5f);
    Mouse::drag (tune, Mouse::centre (tune), up);
    const auto coarse = value ("LayerATune");
    EXPECT_GT (coarse, 0.5f);
    EXPECT_FLOAT_EQ (coarse, std::trunc (coarse)) << "a plain drag leaves Tune on a whole semitone";

    setNormalised ("LayerAVelocityToVolume", 0.2f);
    {
        HeldShift shift;
        setNormalised ("LayerATune", 0.5f);
        Mouse::drag (tune, Mouse::centre (tune), up);
        Mouse::drag (knob, Mouse::centre (knob), { 0.0f, -100.0f });
    }

    const auto fine = value ("LayerATune");
    EXPECT_GT (fine, 0.0f);
    EXPECT_NE (fine, std::trunc (fine)) << "with Shift Tune keeps its fraction";

    const auto slow = parameter ("LayerAVelocityToVolume").getValue() - 0.2f;
    EXPECT_GT (slow, 0.01f);
    EXPECT_LT (slow, 0.3f) << "a plain drag of 100 px gives 0.4";
}

// A double-click returns a control to its parameter's default; while learning it removes the control's mapping instead,
// and a click picks the learn target.
TEST_F (DisplayInteraction, DoubleClicksReturnToDefaultsOrClearMappings)
{
    // A click picks the learn target through the keyboard focus, which JUCE gives only in a focused window.
    ASSERT_TRUE (focusWindow());
    auto& footer = editor->getContainer().getFrame().getFooter();
    using Control = std::function<juce::Slider& ()>;

    struct Row
    {
        const char* name;
        Control control;
        const char* parameterID;
    };

    const Row rows[] = {
        { "layer knob",    [&]() -> juce::Slider& { return main().voicePanel.detune; }, "LayerADetune" },
        { "layer slider",  [&]() -> juce::Slider& { return main().voicePanel.pan; },    "LayerAPan" },
        { "global knob",   [&]() -> juce::Slider& { return main().controlPanel.gain; }, "MasterGain" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& control = row.control();
        const juce::String id (row.parameterID);
        setNormalised (id, 0.9f);
        Mouse::doubleClick (control, Mouse::centre (control));
        lyrntest::pumpMessages();
        EXPECT_FLOAT_EQ (parameter (id).getValue(), parameter (id).getDefaultValue());
    }

    // Learning: a double-click on the layer B half removes B's mapping only.
    auto& cc = processor->getMidiCCManager();
    for (auto [id, controller] : { std::pair { "LayerADetune", 20 }, std::pair { "LayerBDetune", 21 } })
    {
        cc.setLearnTarget (id);
        cc.learnController (controller);
    }

    auto& learn = footer.getLearnButton();
    Mouse::click (learn, Mouse::centre (learn));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return (bool) cc.tree["learn"]; })) << "the CC button did not start learning";

    setNormalised ("LayerBDetune", 0.9f);
    auto& detune = main().voicePanel.detune;
    Mouse::doubleClick (detune, { detune.getWidth() * 0.5f, detune.getHeight() * 0.75f });
    lyrntest::pumpMessages();
    EXPECT_EQ (cc.getControllerFor ("LayerBDetune"), -1);
    EXPECT_EQ (cc.getControllerFor ("LayerADetune"), 20);
    EXPECT_FLOAT_EQ (parameter ("LayerBDetune").getValue(), 0.9f) << "learning: no reset";

    Mouse::click (detune, { detune.getWidth() * 0.5f, detune.getHeight() * 0.25f });
    lyrntest::pumpMessages();
    EXPECT_EQ (cc.tree["param"].toString(), "LayerADetune");

    Mouse::click (learn, Mouse::centre (learn));
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return ! (bool) cc.tree["learn"]; }));
}

// Touching a control shows it in the header's read-out; a value typed there
// reaches the parameter in the parameter's own text (decibels for the gain).
TEST_F (DisplayInteraction, AValueTypedIntoTheReadOutReachesTheParameter)
{
    ASSERT_TRUE (focusWindow());
    auto& gain = main().controlPanel.gain;
    auto& label = editor->getContainer().getFrame().getHeader().getParameterDisplay().getValueLabel();

    struct Row { const char* typed; float gain; };
    const Row rows[] = { { "-6", 0.501187f }, { "-20 dB", 0.1f }, { "loud", 0.3f } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.typed);
        setNormalised ("MasterGain", 0.3f);
        Mouse::click (gain, Mouse::centre (gain));
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return label.isShowing(); })) << "touching the knob showed no value";

        Mouse::click (label, Mouse::centre (label));
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return label.getCurrentTextEditor() != nullptr; })) << "no editor on the value";
        ASSERT_TRUE (Input::xdotool ({ "key", "--clearmodifiers", "ctrl+a" }));
        ASSERT_TRUE (Input::xdotool ({ "type", "--clearmodifiers", "--", row.typed }));
        ASSERT_TRUE (Input::xdotool ({ "key", "--clearmodifiers", "Return" }));
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return label.getCurrentTextEditor() == nullptr; }));

        EXPECT_NEAR (value ("MasterGain"), row.gain, 1.0e-4f);
    }
}

// The editor's corner resizer scales the window and stores the size; the bank
// browser's handle (vertical movement only) stores its own.
TEST_F (DisplayInteraction, BothResizeHandlesResizeAndStoreTheSize)
{
    juce::ResizableCornerComponent* corner = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* c = dynamic_cast<juce::ResizableCornerComponent*> (child))
            corner = c;

    ASSERT_NE (corner, nullptr);
    const auto before = editor->getBounds();
    Mouse::drag (*corner, Mouse::centre (*corner), { 208.0f, 0.0f });
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return editor->getWidth() != before.getWidth(); }));
    EXPECT_NEAR (editor->getWidth(), before.getWidth() + 208, 2);
    EXPECT_NEAR ((double) editor->getHeight() / editor->getWidth(), (double) before.getHeight() / before.getWidth(), 0.005);
    EXPECT_EQ ((int) user()["width"], editor->getWidth());
    EXPECT_EQ ((int) user()["height"], editor->getHeight());

    settings().setProperty ("BankBrowserVisible", 1, nullptr);
    auto& browser = gui().getBankBrowser();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return browser.isShowing(); }));
    auto& handle = browser.getResizeHandle();
    const auto width = (int) user()["BankBrowserComponentWidth"];
    const auto height = (int) user()["BankBrowserComponentHeight"];
    Mouse::drag (handle, Mouse::centre (handle), { 0.0f, -60.0f });
    lyrntest::pumpMessages();
    const auto newWidth = (int) user()["BankBrowserComponentWidth"];
    const auto newHeight = (int) user()["BankBrowserComponentHeight"];
    EXPECT_LT (newHeight, height);
    EXPECT_LT (newWidth, width) << "the aspect ratio sets the width";
    EXPECT_NEAR ((double) newWidth / newHeight, (double) width / height, 0.01);
}

// The on-screen keyboard's notes reach the processor's keyboard state.
TEST_F (DisplayInteraction, TheKeyboardPlaysIntoTheProcessorsKeyboardState)
{
    auto& keyboard = gui().getKeyboard();
    auto& state = processor->getKeyboardState();
    const auto key = keyboard.getRectangleForKey (60).getCentre().withY (keyboard.getHeight() * 0.8f);

    Mouse::at (keyboard, key, {});
    Mouse::at (keyboard, key, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return state.isNoteOnForChannels (0xffff, 60); }));
    Mouse::at (keyboard, key, {});
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return ! state.isNoteOnForChannels (0xffff, 60); }));
}

// A right-click opens a control's menu without stepping it; the item picked
// sets the value, and the gestures the press began end with the menu,
// whatever was picked.
TEST_F (DisplayInteraction, RightClickMenusSetWhatIsPickedAndEndTheirGestures)
{
    ASSERT_TRUE (focusWindow());
    ASSERT_TRUE (Menu::movePointerAway());

    struct Row
    {
        const char* name;
        std::function<juce::Slider& ()> control;
        const char* item;                      // "" dismisses the menu
        std::function<double()> value;
        double expected;
    };

    const auto lfoTarget = [&]() -> juce::Slider& { return main().lfoPanel.target; };
    const auto lfoValue = [&] { return (double) value ("LayerALFOTarget"); };
    const Row rows[] = {
        { "LFO destination, third item", lfoTarget, "Pan", lfoValue, 2.0 },
        { "LFO destination, dismissed",  lfoTarget, "",    lfoValue, 1.0 },

        // The release of the right-click steps the preset too; the pick wins.
        { "reverb preset", [&]() -> juce::Slider& { return main().reverbPanel.preset; }, "4 (Large)",
          [&] { return (double) settings()["ReverbPreset"]; }, 3.0 },
    };

    GestureCount gestures (parameter ("LayerALFOTarget"));

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        setNormalised ("LayerALFOTarget", parameter ("LayerALFOTarget").convertTo0to1 (1.0f));
        settings().setProperty ("ReverbPreset", 0, nullptr);
        gestures.begins = gestures.ends = 0;

        auto& control = row.control();
        Mouse::click (control, Mouse::centre (control), juce::ModifierKeys::rightButtonModifier);
        auto* menu = Menu::waitForOne();
        ASSERT_NE (menu, nullptr) << "no menu";

        // Items as high as the control's other sizes: 50 px of the full-size window, scaled with it.
        EXPECT_NEAR (Menu::itemHeight (*menu), 50.0 * editor->getWidth() / LayoutBoxes::backgroundWidth, 1.5);

        if (*row.item != 0)
            ASSERT_TRUE (Menu::pick (*menu, row.item));
        else
            juce::PopupMenu::dismissAllActiveMenus();

        EXPECT_TRUE (lyrntest::pumpUntil ([] { return Menu::shown() == nullptr; })) << "the menu stayed";
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return row.value() == row.expected; })) << row.value();

        // The press holds the host's gesture until the menu's result: one
        // pair for a pick and for a dismissal (and two quick right-clicks are
        // no double-click that resets the value).
        if (&control == &main().lfoPanel.target)
        {
            EXPECT_TRUE (lyrntest::pumpUntil ([&] { return gestures.ends.load() == 1; })) << "the gesture stayed open";
            EXPECT_EQ (gestures.begins.load(), 1);
        }
    }

    auto& target = main().lfoPanel.target;
    Mouse::click (target, Mouse::centre (target), juce::ModifierKeys::rightButtonModifier);
    auto* menu = Menu::waitForOne();
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (Menu::items (*menu).joinIntoString (","), "Pitch,Filter,Pan,Level");
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (lyrntest::pumpUntil ([] { return Menu::shown() == nullptr; }));
}

// The settings window, opened from the header: a row's list shows its
// choices, and the one picked is stored at once and reaches what follows it.
TEST_F (DisplayInteraction, TheSettingsWindowStoresWhatIsPickedFromItsLists)
{
    ASSERT_TRUE (focusWindow());
    ASSERT_TRUE (Menu::movePointerAway());
    auto& container = editor->getContainer();
    auto& button = container.getFrame().getHeader().getSettingsButton();
    Mouse::click (button, Mouse::centre (button));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return container.getSettingsWindow() != nullptr && container.getSettingsWindow()->isShowing(); }));
    auto* dialogue = dynamic_cast<corvane::gui::PluginSettingsDialogue*> (container.getSettingsWindow()->getContentComponent());
    ASSERT_NE (dialogue, nullptr);
    auto& rows = dialogue->getSettingsWindow().getSettingsComponent();

    struct Row
    {
        const char* property;
        const char* item;
        int stored;
        std::function<bool()> followed; // what the pick reached beyond the settings
    };

    const Row table[] = {
        { "modWheelSensitivity", "High", 2, {} },
        { "upbFontSize", "130%", 3, [&] { return gui().getBankBrowser().getLists()[0]->getRowHeight() == (int) (35 * 1.3f); } },
        { "KeyboardMIDIRange", "Classic Lyrn (C2-C6)", 1, {} },
        { "LayerBMidiChannel", "16", 16, {} },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.property);
        corvane::gui::PluginSettingsComponent::DropdownOption* list = nullptr;

        for (int i = 0; i < rows.getNumRows(); ++i)
            if (rows.getRow (i).getProperty() == juce::Identifier (row.property))
                list = &rows.getRow (i);

        ASSERT_NE (list, nullptr);
        Mouse::click (*list, Mouse::centre (*list));
        auto* menu = Menu::waitForOne();
        ASSERT_NE (menu, nullptr) << "the list did not open";
        ASSERT_TRUE (Menu::pick (*menu, row.item));
        EXPECT_TRUE (lyrntest::pumpUntil ([] { return Menu::shown() == nullptr; })) << "the list stayed open";
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return user()[row.property] == juce::var (row.stored); })) << user()[row.property].toString();
        EXPECT_EQ (list->getText(), row.item);

        if (row.followed)
        {
            EXPECT_TRUE (lyrntest::pumpUntil (row.followed));
        }
    }

    Mouse::click (button, Mouse::centre (button));
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return ! container.getSettingsWindow()->isVisible(); }));
}

// The header's save button opens the browser on its save panel: typed text
// goes into the field with the focus and Tab moves on in the panel's order,
// each field writing the panel's state; Shift+Tab from the name goes back to
// the last tag field's button.
TEST_F (DisplayInteraction, TabWalksTheSavePanelAndTypedTextReachesItsState)
{
    ASSERT_TRUE (focusWindow());
    auto& save = editor->getContainer().getFrame().getHeader().getSaveButton();
    Mouse::click (save, Mouse::centre (save));
    auto& browser = gui().getPatchBrowser();
    auto& panel = browser.getSavePanel();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return panel.isShowing() && browser.isSaveMenuVisible(); })) << "no save panel";

    Mouse::click (panel.nameField, Mouse::centre (panel.nameField));

    struct Row
    {
        juce::TextEditor& field;
        const char* key;
        const char* typed;
    };
    const Row rows[] = {
        { panel.nameField, "name", "Warm Pad" },
        { panel.authorField, "author", "Ann" },
        { panel.notesField, "notes", "Soft attack" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.key);
        ASSERT_TRUE (lyrntest::pumpUntil ([&] { return row.field.hasKeyboardFocus (true); })) << "the field has no focus";
        ASSERT_TRUE (Input::xdotool ({ "key", "--clearmodifiers", "ctrl+a" }));
        ASSERT_TRUE (Input::xdotool ({ "type", "--clearmodifiers", "--", row.typed }));
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return panel.state[row.key].toString() == row.typed; }))
            << panel.state[row.key].toString();
        ASSERT_TRUE (Input::xdotool ({ "key", "--clearmodifiers", "Tab" }));
    }

    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return panel.macroFields[0].hasKeyboardFocus (true); })) << "Tab from the notes";

    panel.nameField.grabKeyboardFocus();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return panel.nameField.hasKeyboardFocus (true); }));
    ASSERT_TRUE (Input::xdotool ({ "key", "--clearmodifiers", "shift+Tab" }));
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return panel.addNew[3].button.hasKeyboardFocus (true); }));
}

// Up and Down in the browser's patch column load the previous and next
// patch; in the bank browser's list they move the selection, and Return
// loads the selected bank into the browser's layer.
TEST_F (DisplayInteraction, ArrowsAndReturnInTheListsStepAndLoad)
{
    ASSERT_TRUE (focusWindow());
    auto& browse = editor->getContainer().getFrame().getHeader().getBrowseButton();
    Mouse::click (browse, Mouse::centre (browse));
    auto& browser = gui().getPatchBrowser();
    auto& patchList = browser.getLibraryView().patchList;
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return patchList.isShowing() && patchList.getNumRowsInTree() >= 3; }))
        << "no patches listed";

    auto& patches = processor->getPatchManager();
    const auto loaded = [&] (int row) { return patches.getCurrentPatchName() == patchList.getRowText (row); };
    Mouse::click (patchList, patchList.getRowPosition (1, true).getCentre().toFloat());
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return loaded (1) && patchList.hasKeyboardFocus (true); }))
        << patches.getCurrentPatchName();

    struct Step { const char* key; int row; };
    for (const auto& step : { Step { "Down", 2 }, Step { "Up", 1 } })
    {
        SCOPED_TRACE (step.key);
        ASSERT_TRUE (Input::xdotool ({ "key", "--clearmodifiers", step.key }));
        EXPECT_TRUE (lyrntest::pumpUntil ([&] { return loaded (step.row); })) << patches.getCurrentPatchName();
    }

    Mouse::click (browse, Mouse::centre (browse));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return ! browser.isShowing(); }));

    // The bank browser for layer B: a click loads its row, Down selects the next, Return loads it.
    settings().setProperty ("BankBrowserVisible", 2, nullptr);
    auto& banks = processor->getBankManager();
    auto& bankList = gui().getBankBrowser().getBankList();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return bankList.isShowing() && bankList.getNumRowsInTree() >= 2; })) << "no banks listed";
    const auto selected = [&] (int row) { return banks.getSelectedBank (1)["path"] == bankList.rows.getChild (row)["path"]; };

    Mouse::click (bankList, bankList.getRowPosition (0, true).getCentre().toFloat());
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return selected (0) && bankList.hasKeyboardFocus (true); }));
    ASSERT_TRUE (Input::xdotool ({ "key", "--clearmodifiers", "Down" }));
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return bankList.isRowSelected (1); }));
    EXPECT_TRUE (selected (0)) << "Down only selects";
    ASSERT_TRUE (Input::xdotool ({ "key", "--clearmodifiers", "Return" }));
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return selected (1); }));
}

// In the browser's program-change view a patch row dragged with the mouse
// onto a slot (through the editor's drag-and-drop container) assigns that
// patch to the slot. The view exists where program changes reach the
// plug-in: not in the VST3.
TEST_F (DisplayInteraction, APatchRowDraggedOntoASlotAssignsItsPatch)
{
    editor->removeFromDesktop();
    editor.reset();
    processor = makeProcessor (juce::AudioProcessor::wrapperType_VST);
    SetUp();
    ASSERT_TRUE (focusWindow());

    auto& browse = editor->getContainer().getFrame().getHeader().getBrowseButton();
    Mouse::click (browse, Mouse::centre (browse));
    auto& browser = gui().getPatchBrowser();
    auto& view = browser.getLibraryView();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return view.patchList.isShowing() && view.patchList.getNumRowsInTree() >= 3; }));

    auto& progChange = browser.getBottomBar().progChangeButton;
    Mouse::click (progChange, Mouse::centre (progChange));
    auto& slots = view.progChangeList;
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return slots.isShowing() && slots.getComponentForRowNumber (5) != nullptr; }))
        << "no program-change slots";
    ASSERT_FALSE (slots.isSlotAssigned (5));

    auto* source = view.patchList.getComponentForRowNumber (1);
    auto* target = slots.getComponentForRowNumber (5);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);
    const auto name = view.patchList.getRowText (1);

    // Pressed on the row, moved in steps onto the slot, released there.
    const auto from = Mouse::centre (*source);
    Mouse::at (*source, from, {});
    Mouse::at (*source, from, juce::ModifierKeys::leftButtonModifier);

    for (int step = 1; step <= 8; ++step)
    {
        const auto to = source->getLocalPoint (target, Mouse::centre (*target));
        Mouse::at (*source, from + (to - from) * (step / 8.0f), juce::ModifierKeys::leftButtonModifier);
        lyrntest::pumpMessages();
    }

    Mouse::at (*target, Mouse::centre (*target), {});
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return slots.isSlotAssigned (5); })) << "the drop assigned nothing";
    EXPECT_EQ (slots.getSlots().getChild (5)["assigned_patch"].toString(), name);
    EXPECT_FALSE (slots.isSlotAssigned (4));
    EXPECT_FALSE (slots.isSlotAssigned (6));
}
