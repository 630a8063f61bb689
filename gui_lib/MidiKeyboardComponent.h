#pragma once

#include "core/MidiKeyboardState.h"
#include "core/PolledUpdate.h"

#include <juce_audio_utils/juce_audio_utils.h>


namespace corvane::gui
{
/** A playable piano keyboard on the instrument's keyboard state.

    JUCE's keyboard component, carried over onto our state: every note goes
    through the state's virtual noteOn and noteOff (the instrument's state
    shifts note numbers there), and the keyboard listens through the state's
    own listener list, under its lock.

    Threads: the listener calls may come from the audio thread; they only
    raise an atomic flag. The shared update poll (corvane::UpdatePoller, a
    tick every 30 ms) then compares the state with what is drawn on the
    message thread and repaints the keys that changed; the keyboard runs no
    timer of its own, so nothing ticks for it while no note moves. Everything
    else runs on the message thread. */
class MidiKeyboardComponent : public juce::KeyboardComponentBase,
                              private corvane::MidiKeyboardState::Listener
{
public:
    MidiKeyboardComponent (corvane::MidiKeyboardState& state, Orientation orientation);
    ~MidiKeyboardComponent() override;

    /** Velocity of played notes, 0 to 1; with useMousePositionForVelocity the
        depth of the click on the key scales it. */
    void setVelocity (float velocity, bool useMousePositionForVelocity);

    /** Channel of played notes, 1 to 16; a change releases every held key. */
    void setMidiChannel (int midiChannelNumber);
    int getMidiChannel() const noexcept { return midiChannel; }

    /** Bit n shows notes held on channel n + 1; all sixteen by default. */
    void setMidiChannelsToDisplay (int midiChannelMask);
    int getMidiChannelsToDisplay() const noexcept { return midiInChannelMask; }

    void clearKeyMappings();
    /** The key plays 12 x the key-mapping octave + midiNoteOffsetFromC. */
    void setKeyPressForNote (const juce::KeyPress& key, int midiNoteOffsetFromC);
    void removeKeyPressForNote (int midiNoteOffsetFromC);
    /** 0 to 10; 6 by default, so "a" plays 72. */
    void setKeyPressBaseOctave (int newOctaveNumber);

    enum ColourIds
    {
        whiteNoteColourId = 0x1005000,
        blackNoteColourId = 0x1005001,
        keySeparatorLineColourId = 0x1005002,
        mouseOverKeyOverlayColourId = 0x1005003,
        keyDownOverlayColourId = 0x1005004,
        textLabelColourId = 0x1005005,
        shadowColourId = 0x1005006
    };

    virtual void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour);
    virtual void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                bool isDown, bool isOver, juce::Colour noteFillColour);

    /** Whether a press on the key plays it. */
    virtual bool mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent& e);
    /** Whether a drag onto the key plays it. */
    virtual bool mouseDraggedToKey (int midiNoteNumber, const juce::MouseEvent& e);
    virtual void mouseUpOnKey (int midiNoteNumber, const juce::MouseEvent& e);
    /** The octave's name on every C; nothing on other keys. */
    virtual juce::String getWhiteNoteText (int midiNoteNumber);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyStateChanged (bool isKeyDown) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;
    void colourChanged() override;

    corvane::MidiKeyboardState& getState() noexcept { return state; }

protected:
    /** Moves one mouse source (a finger: 0 to 31) to a point, pressed or not:
        its old note ends unless another source holds it, its new note starts
        unless another source already holds it. */
    void updateNoteUnderMouse (juce::Point<float>, bool isDown, int fingerNum);

private:
    void drawKeyboardBackground (juce::Graphics& g, juce::Rectangle<float> area) override final;
    void drawWhiteKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area) override final;
    void drawBlackKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area) override final;
    bool drawnKeyState (int midiNoteNumber);

    void handleNoteOn (corvane::MidiKeyboardState*, int, int, float) override;
    void handleNoteOff (corvane::MidiKeyboardState*, int, int, float) override;
    void refreshKeysDown();

    void resetAnyKeysInUse();
    void updateNoteUnderMouse (const juce::MouseEvent&, bool isDown);
    void repaintNote (int midiNoteNumber);

    corvane::MidiKeyboardState& state;
    int midiChannel = 1, midiInChannelMask = 0xffff;
    int keyMappingOctave = 6;
    float velocity = 1.0f;
    bool useMousePositionForVelocity = true;

    static constexpr int numMouseSources = 32;
    juce::Array<int> mouseOverNotes, mouseDownNotes;
    juce::Array<juce::KeyPress> keyPresses;
    juce::Array<int> keyPressNotes;
    juce::BigInteger keysPressed, keysCurrentlyDrawnDown;
    corvane::PolledUpdate keysChanged { [this] { refreshKeysDown(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiKeyboardComponent)
};
} // namespace corvane::gui
