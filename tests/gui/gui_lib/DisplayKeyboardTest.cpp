// The shared keyboards in a real window: mouse, touches, computer keys and
// notes arriving from MIDI.

#include "core/UpdatePoller.h"
#include "gui_lib/Image_Keyboard.h"
#include "tests/gui/support/DesktopInput.h"
#include "tests/gui/support/RecordingKeyboardState.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// A keyboard on the desktop that remembers which white keys it last drew down.
struct WindowedKeyboard : corvane::gui::MidiKeyboardComponent
{
    explicit WindowedKeyboard (corvane::MidiKeyboardState& s) : MidiKeyboardComponent (s, horizontalKeyboard)
    {
        setAvailableRange (48, 96);
        setLowestVisibleKey (48);
        setVelocity (1.0f, false);
        setBounds (60, 60, 600, 120);
        addToDesktop (0);
        setVisible (true);
    }

    ~WindowedKeyboard() override { removeFromDesktop(); }

    void drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour line, juce::Colour text) override
    {
        drawnDown.setBit (note, isDown);
        MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, line, text);
    }

    juce::Point<float> onKey (int note) { return getRectangleForKey (note).getCentre().withY (100.0f); }

    /** Shown, and the window's first exposures (which repaint it whole, and
        would draw any key as it is) past. */
    bool settled()
    {
        return lyrntest::pumpUntil ([this] { return isShowing(); }) && getPeer() != nullptr
            && lyrntest::pumpUntil ([this] { return paints > 0 && juce::Time::getMillisecondCounter() - lastPaint > 300; });
    }

    // X brings no touches to JUCE: two mouse sources are played directly.
    void finger (int index, int note, bool down) { updateNoteUnderMouse (onKey (note), down, index); }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        lastPaint = juce::Time::getMillisecondCounter();
        MidiKeyboardComponent::paint (g);
    }

    juce::BigInteger drawnDown;
    int paints = 0;
    juce::uint32 lastPaint = 0;
};

} // namespace

struct DisplayKeyboard : ::testing::Test
{
    void SetUp() override
    {
        if (! lyrntest::DesktopInput::haveDisplay())
            GTEST_SKIP() << "no X display";
    }
};

TEST_F (DisplayKeyboard, TheMousePlaysThroughTheStatesVirtualsAndAFocusLossReleases)
{
    lyrntest::RecordingKeyboardState state;
    WindowedKeyboard keyboard (state);

    lyrntest::DesktopInput::press (keyboard, keyboard.onKey (60), true);
    EXPECT_EQ (state.played, (std::vector<juce::String> { "on 1:60 v1.00" }));

    keyboard.focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (state.played.back(), "off 1:60");
    lyrntest::DesktopInput::press (keyboard, keyboard.onKey (60), false);

    // Two sources on one key: the note sounds once and ends with the last of them.
    keyboard.finger (1, 64, true);
    keyboard.finger (2, 64, true);
    keyboard.finger (1, 64, false);
    EXPECT_TRUE (state.isNoteOn (1, 64));
    keyboard.finger (2, 64, false);
    EXPECT_FALSE (state.isNoteOn (1, 64));
    EXPECT_EQ (std::count (state.played.begin(), state.played.end(), "on 1:64 v1.00"), 1);
}

// A note from MIDI shows within 50 ms: one tick of the shared poll, which
// comes every 30 ms, brings it to the screen.
TEST_F (DisplayKeyboard, AMidiNoteShowsAtTheNextTickOfThePoll)
{
    static_assert (corvane::UpdatePoller::intervalMs <= 50);
    lyrntest::RecordingKeyboardState state;
    WindowedKeyboard keyboard (state);
    ASSERT_TRUE (keyboard.settled());
    const juce::SharedResourcePointer<corvane::UpdatePoller> poller;

    // From the audio thread, on any channel. One tick asks for the key's
    // repaint, and takes every request: the poll's later ticks find nothing
    // to do, and the key that shows is the one this tick asked for (X may
    // hold its paint back while an earlier one is pending).
    std::thread audio ([&] { state.processNextMidiEvent (juce::MidiMessage::noteOn (9, 67, 0.8f)); });
    audio.join();
    poller->runPending();
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return keyboard.drawnDown[67]; })); // paints wait on a loaded X server

    // Its end, through the poll's own timer.
    state.processNextMidiEvent (juce::MidiMessage::noteOff (9, 67));
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return ! keyboard.drawnDown[67]; })); // paints wait on a loaded X server
}

// A paint can draw a note the poll has not seen yet: when the note ends
// before the poll comes, the poll must still take the drawn key up (it used
// to compare with its own last look, saw nothing change and left it down).
TEST_F (DisplayKeyboard, ANoteDrawnBeforeThePollSawItIsTakenUpWhenItEnds)
{
    lyrntest::RecordingKeyboardState state;
    WindowedKeyboard keyboard (state);
    ASSERT_TRUE (keyboard.settled());

    // No message runs from here to the note's end: the poll cannot come
    // between. The paint goes to an image: a paint to the window waits while
    // X still has one of its own pending.
    state.processNextMidiEvent (juce::MidiMessage::noteOn (1, 67, 0.8f));
    juce::Image drawn (juce::Image::ARGB, keyboard.getWidth(), keyboard.getHeight(), true);
    {
        juce::Graphics g (drawn);
        keyboard.paintEntireComponent (g, false);
    }
    ASSERT_TRUE (keyboard.drawnDown[67]);
    state.processNextMidiEvent (juce::MidiMessage::noteOff (1, 67));

    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return ! keyboard.drawnDown[67]; })); // paints wait on a loaded X server
}

TEST_F (DisplayKeyboard, ComputerKeysPlayTheirNotesAndReleaseThemOnFocusLoss)
{
    lyrntest::RecordingKeyboardState state;
    WindowedKeyboard keyboard (state);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return keyboard.isShowing(); }));
    ASSERT_TRUE (lyrntest::DesktopInput::focus (keyboard)); // the typed keys go where the server's focus is
    keyboard.grabKeyboardFocus();
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return keyboard.hasKeyboardFocus (false); }));

    ASSERT_TRUE (lyrntest::DesktopInput::xdotool ({ "keydown", "a" }));
    ASSERT_TRUE (lyrntest::DesktopInput::xdotool ({ "keydown", "semicolon" }));
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return state.isNoteOn (1, 72) && state.isNoteOn (1, 88); }));
    EXPECT_EQ (state.played, (std::vector<juce::String> { "on 1:72 v1.00", "on 1:88 v1.00" }));

    // Clicking elsewhere takes the focus: both notes end while the keys are still down.
    juce::Component elsewhere;
    elsewhere.setWantsKeyboardFocus (true);
    elsewhere.setBounds (700, 60, 100, 100);
    elsewhere.addToDesktop (0);
    elsewhere.setVisible (true);
    ASSERT_TRUE (lyrntest::pumpUntil ([&] { return elsewhere.isShowing(); }));

    ASSERT_TRUE (lyrntest::DesktopInput::focus (elsewhere));
    elsewhere.grabKeyboardFocus();
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return ! state.isNoteOn (1, 72) && ! state.isNoteOn (1, 88); }));

    lyrntest::DesktopInput::xdotool ({ "keyup", "a" });
    lyrntest::DesktopInput::xdotool ({ "keyup", "semicolon" });
    lyrntest::pumpMessages();
}
