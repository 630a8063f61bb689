/*
 * Turns mouse, touch and computer-key input into note-on and note-off calls on a shared keyboard
 * state, and draws each key from that state. Each mouse source's hovered and held note sits in one
 * of two 32-slot tables (-1 for none), and held computer keys sit in a 128-bit set, so
 * resetAnyKeysInUse can release everything when focus is lost or the channel changes. Note events
 * from the state only trigger keysChanged. Later, refreshKeysDown compares the state with
 * keysCurrentlyDrawnDown and repaints the keys that differ, while each paint records what it drew
 * through drawnKeyState.
 */
#include "gui_lib/MidiKeyboardComponent.h"

#include <string_view>

namespace corvane::gui
{
MidiKeyboardComponent::MidiKeyboardComponent (corvane::MidiKeyboardState& stateToUse, Orientation orientationToUse)
    : juce::KeyboardComponentBase (orientationToUse), state (stateToUse)
{
    // Registered before any input can arrive; the removal in the destructor pairs with it.
    state.addListener (this);

    // The two letter rows of a qwerty keyboard, from C upwards.
    int note = 0;

    // Seventeen characters map to offsets 0 to 16, so with the default octave the last one, ';',
    // plays 72 + 16 = 88.
    for (const char c : std::string_view ("awsedftgyhujkolp;"))
        setKeyPressForNote ({ c, 0, 0 }, note++);

    // One slot per mouse source, all -1 for no note. updateNoteUnderMouse reads these with
    // getUnchecked, so both tables must hold numMouseSources entries before the first mouse event.
    mouseOverNotes.insertMultiple (0, -1, numMouseSources);
    mouseDownNotes.insertMultiple (0, -1, numMouseSources);

    // Sets opacity from the white-note colour before the first paint.
    colourChanged();
    setWantsKeyboardFocus (true);
}

MidiKeyboardComponent::~MidiKeyboardComponent()
{
    state.removeListener (this);
}

void MidiKeyboardComponent::setVelocity (float v, bool useMousePosition)
{
    // Stored as given, without clamping; it applies to the next note started by mouse or key.
    velocity = v;
    useMousePositionForVelocity = useMousePosition;
}

void MidiKeyboardComponent::setMidiChannel (int midiChannelNumber)
{
    jassert (midiChannelNumber > 0 && midiChannelNumber <= 16);

    if (midiChannel != midiChannelNumber)
    {
        // Held keys are released while midiChannel still has its old value, so their note-offs go
        // to the channel their note-ons went to. Without this they would be sent on the new
        // channel and the old notes would hang. In a release build the assertion is gone and the
        // clamp turns 0 into 1 and 20 into 16.
        resetAnyKeysInUse();
        midiChannel = juce::jlimit (1, 16, midiChannelNumber);
    }
}

void MidiKeyboardComponent::setMidiChannelsToDisplay (int midiChannelMask)
{
    // Only the display changes, so no notes are sent; the poll is triggered so keys are redrawn
    // under the new mask.
    midiInChannelMask = midiChannelMask;
    keysChanged.trigger();
}

void MidiKeyboardComponent::clearKeyMappings()
{
    // Held computer keys must be released first: once the mappings are cleared, keyStateChanged no
    // longer loops over their keys, so their bits and notes would never end.
    resetAnyKeysInUse();
    keyPressNotes.clear();
    keyPresses.clear();
}

void MidiKeyboardComponent::setKeyPressForNote (const juce::KeyPress& key, int midiNoteOffsetFromC)
{
    // Any earlier key for this offset is removed first, so an offset has at most one key. The two
    // parallel arrays stay the same length with matching indices.
    removeKeyPressForNote (midiNoteOffsetFromC);
    keyPressNotes.add (midiNoteOffsetFromC);
    keyPresses.add (key);
}

void MidiKeyboardComponent::removeKeyPressForNote (int midiNoteOffsetFromC)
{
    // Walks backwards so that removing index i cannot skip the entry that slides into its place;
    // both arrays lose the same index.
    for (int i = keyPressNotes.size(); --i >= 0;)
    {
        if (keyPressNotes.getUnchecked (i) == midiNoteOffsetFromC)
        {
            keyPressNotes.remove (i);
            keyPresses.remove (i);
        }
    }
}

void MidiKeyboardComponent::setKeyPressBaseOctave (int newOctaveNumber)
{
    jassert (newOctaveNumber >= 0 && newOctaveNumber <= 10);
    // A high octave can push mapped notes past 127, and keyStateChanged skips those. For example,
    // octave 10 with 'y' (offset 8) gives 120 + 8 = 128.
    keyMappingOctave = juce::jlimit (0, 10, newOctaveNumber);
}

void MidiKeyboardComponent::resetAnyKeysInUse()
{
    // Key-held notes are sent off on the current channel with velocity 0. Then each mouse source
    // that holds a note releases it, and every hover slot is cleared so no key stays drawn as
    // hovered.
    if (! keysPressed.isZero())
    {
        for (int i = 128; --i >= 0;)
            if (keysPressed[i])
                state.noteOff (midiChannel, i, 0.0f);

        keysPressed.clear();
    }

    for (int i = mouseDownNotes.size(); --i >= 0;)
    {
        const auto noteDown = mouseDownNotes.getUnchecked (i);

        if (noteDown >= 0)
        {
            state.noteOff (midiChannel, noteDown, 0.0f);
            mouseDownNotes.set (i, -1);
        }

        mouseOverNotes.set (i, -1);
    }
}

void MidiKeyboardComponent::updateNoteUnderMouse (const juce::MouseEvent& e, bool isDown)
{
    // Converts the position to this component's coordinates and uses the event source's index as
    // the finger number.
    updateNoteUnderMouse (e.getEventRelativeTo (this).position, isDown, e.source.getIndex());
}

void MidiKeyboardComponent::updateNoteUnderMouse (juce::Point<float> pos, bool isDown, int fingerNum)
{
    // JUCE numbers touch sources without bound; the tables hold 32.
    if (! juce::isPositiveAndBelow (fingerNum, numMouseSources))
        return;

    // note is -1 when the point is on no key. With mouse-position velocity on, the position's
    // velocity is scaled by the set velocity: a depth of 0.5 at velocity 0.8 gives 0.4.
    const auto noteInfo = getNoteAndVelocityAtPosition (pos);
    const auto newNote = noteInfo.note;
    const auto oldNote = mouseOverNotes.getUnchecked (fingerNum);
    const auto oldNoteDown = mouseDownNotes.getUnchecked (fingerNum);
    const auto eventVelocity = useMousePositionForVelocity ? noteInfo.velocity * velocity : velocity;

    // Hover is tracked whether or not the source is pressed. Both the old and the new key are
    // repainted so the overlay moves.
    if (oldNote != newNote)
    {
        repaintNote (oldNote);
        repaintNote (newNote);
        mouseOverNotes.set (fingerNum, newNote);
    }

    if (isDown)
    {
        // A press that stays on the same key does nothing more. Moving to another key while
        // pressed ends the old note and plays the new one.
        if (newNote != oldNoteDown)
        {
            if (oldNoteDown >= 0)
            {
                // The slot is cleared before the contains check so this source's own entry does
                // not count. For example, if fingers 0 and 1 both hold 60 and finger 0 slides off,
                // slot 1 still holds 60, so no note-off is sent.
                mouseDownNotes.set (fingerNum, -1);

                if (! mouseDownNotes.contains (oldNoteDown))
                    state.noteOff (midiChannel, oldNoteDown, eventVelocity);
            }

            // A source joining a note another one holds holds it too (JUCE
            // forgot it, so the first release ended the note for both).
            if (newNote >= 0)
            {
                if (! mouseDownNotes.contains (newNote))
                    state.noteOn (midiChannel, newNote, eventVelocity);

                mouseDownNotes.set (fingerNum, newNote);
            }
        }
    }
    else if (oldNoteDown >= 0)
    {
        // When not pressed, any note this source still holds ends under the same shared-hold rule.
        // This is why mouseMove, mouseEnter and mouseExit, which all pass false, also release a
        // held note.
        mouseDownNotes.set (fingerNum, -1);

        if (! mouseDownNotes.contains (oldNoteDown))
            state.noteOff (midiChannel, oldNoteDown, eventVelocity);
    }
}

void MidiKeyboardComponent::repaintNote (int noteNum)
{
    // Notes outside the shown range, including -1 for no key, are not repainted.
    if (getRangeStart() <= noteNum && noteNum <= getRangeEnd())
        repaint (getRectangleForKey (noteNum).getSmallestIntegerContainer());
}

void MidiKeyboardComponent::mouseMove (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, false);
}

void MidiKeyboardComponent::mouseDrag (const juce::MouseEvent& e)
{
    const auto newNote = getNoteAndVelocityAtPosition (e.position).note;

    // The hook is asked only when a key is under the pointer. A drag over a spot with no key
    // leaves the held note and the hover as they were until a key is reached.
    if (newNote >= 0 && mouseDraggedToKey (newNote, e))
        updateNoteUnderMouse (e, true);
}

void MidiKeyboardComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto newNote = getNoteAndVelocityAtPosition (e.position).note;

    // mouseDownOnKey may refuse to play the key; by default it accepts.
    if (newNote >= 0 && mouseDownOnKey (newNote, e))
        updateNoteUnderMouse (e, true);
}

void MidiKeyboardComponent::mouseUp (const juce::MouseEvent& e)
{
    // The release runs first, so the note ends even when the pointer is off every key;
    // mouseUpOnKey is told only when a key is under it.
    updateNoteUnderMouse (e, false);

    const auto note = getNoteAndVelocityAtPosition (e.position).note;

    if (note >= 0)
        mouseUpOnKey (note, e);
}

void MidiKeyboardComponent::mouseEnter (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, false);
}

void MidiKeyboardComponent::mouseExit (const juce::MouseEvent& e)
{
    updateNoteUnderMouse (e, false);
}

void MidiKeyboardComponent::refreshKeysDown()
{
    // Called from the shared poll on the message thread. It repaints only shown keys whose state
    // differs from what was last drawn, and sets the bit first so the next poll does not repaint
    // the key again.
    for (auto i = getRangeStart(); i <= getRangeEnd(); ++i)
    {
        const auto isOn = state.isNoteOnForChannels (midiInChannelMask, i);

        if (keysCurrentlyDrawnDown[i] != isOn)
        {
            keysCurrentlyDrawnDown.setBit (i, isOn);
            repaintNote (i);
        }
    }
}

bool MidiKeyboardComponent::keyStateChanged (bool)
{
    bool keyPressUsed = false;

    for (int i = keyPresses.size(); --i >= 0;)
    {
        // For example, octave 6 with offset 4 ('d') gives 76. Notes outside 0 to 127 are skipped.
        const auto note = 12 * keyMappingOctave + keyPressNotes.getUnchecked (i);

        if (! juce::isPositiveAndBelow (note, 128))
            continue;

        // isCurrentlyDown reads the key as it is now, so each call settles every mapped key. The
        // keysPressed bit stops a key that is already down from sending a second note-on.
        if (keyPresses.getReference (i).isCurrentlyDown())
        {
            if (! keysPressed[note])
            {
                keysPressed.setBit (note);
                state.noteOn (midiChannel, note, velocity);
                keyPressUsed = true;
            }
        }
        else if (keysPressed[note])
        {
            keysPressed.clearBit (note);
            state.noteOff (midiChannel, note, 0.0f);
            keyPressUsed = true;
        }
    }

    // True only when a note started or stopped.
    return keyPressUsed;
}

bool MidiKeyboardComponent::keyPressed (const juce::KeyPress& key)
{
    // Mapped keys are consumed without acting on them; notes start and stop only in
    // keyStateChanged.
    return keyPresses.contains (key);
}

void MidiKeyboardComponent::focusLost (FocusChangeType)
{
    // Without focus the component sees no key-ups, so held notes are released here rather than
    // left sounding.
    resetAnyKeysInUse();
}

void MidiKeyboardComponent::drawKeyboardBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The whole area is filled with the white-note colour, so white keys only draw overlays on
    // top; colourChanged's setOpaque relies on this fill.
    g.fillAll (findColour (whiteNoteColourId));

    const auto width = area.getWidth();
    const auto height = area.getHeight();
    const auto currentOrientation = getOrientation();
    juce::Point<float> shadowGradientStart, shadowGradientEnd;

    // The shadow is a 5-pixel gradient, from the shadow colour at the keys' top edge (or the
    // facing side when vertical) to transparent. keyboardWidth is the far edge of the last key, so
    // the shadow and the separator line stop where the keys end.
    if (currentOrientation == verticalKeyboardFacingLeft)
    {
        shadowGradientStart.x = width - 1.0f;
        shadowGradientEnd.x = width - 5.0f;
    }
    else if (currentOrientation == verticalKeyboardFacingRight)
    {
        shadowGradientEnd.x = 5.0f;
    }
    else
    {
        shadowGradientEnd.y = 5.0f;
    }

    const auto keyboardWidth = getRectangleForKey (getRangeEnd()).getRight();
    const auto shadowColour = findColour (shadowColourId);

    if (! shadowColour.isTransparent())
    {
        g.setGradientFill ({ shadowColour, shadowGradientStart, shadowColour.withAlpha (0.0f), shadowGradientEnd, false });

        switch (currentOrientation)
        {
            case horizontalKeyboard:          g.fillRect (0.0f, 0.0f, keyboardWidth, 5.0f); break;
            case verticalKeyboardFacingLeft:  g.fillRect (width - 5.0f, 0.0f, 5.0f, keyboardWidth); break;
            case verticalKeyboardFacingRight: g.fillRect (0.0f, 0.0f, 5.0f, keyboardWidth); break;
            default: break;
        }
    }

    const auto lineColour = findColour (keySeparatorLineColourId);

    if (! lineColour.isTransparent())
    {
        g.setColour (lineColour);

        switch (currentOrientation)
        {
            case horizontalKeyboard:          g.fillRect (0.0f, height - 1.0f, keyboardWidth, 1.0f); break;
            case verticalKeyboardFacingLeft:  g.fillRect (0.0f, 0.0f, 1.0f, keyboardWidth); break;
            case verticalKeyboardFacingRight: g.fillRect (width - 1.0f, 0.0f, 1.0f, keyboardWidth); break;
            default: break;
        }
    }
}

void MidiKeyboardComponent::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                           bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // A white key starts transparent over the background fill; the down overlay and then the hover
    // overlay are layered on it.
    auto c = juce::Colours::transparentWhite;

    if (isDown) c = findColour (keyDownOverlayColourId);
    if (isOver) c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    g.setColour (c);
    g.fillRect (area);

    const auto currentOrientation = getOrientation();
    const auto text = getWhiteNoteText (midiNoteNumber);

    if (text.isNotEmpty())
    {
        // Font height follows key width, capped at 12: a 10-pixel key gives 9.
        const auto fontHeight = juce::jmin (12.0f, getKeyWidth() * 0.9f);

        g.setColour (textColour);
        g.setFont (juce::Font (fontHeight).withHorizontalScale (0.8f));

        switch (currentOrientation)
        {
            case horizontalKeyboard:
                g.drawText (text, area.withTrimmedLeft (1.0f).withTrimmedBottom (2.0f), juce::Justification::centredBottom, false);
                break;
            case verticalKeyboardFacingLeft:  g.drawText (text, area.reduced (2.0f), juce::Justification::centredLeft, false); break;
            case verticalKeyboardFacingRight: g.drawText (text, area.reduced (2.0f), juce::Justification::centredRight, false); break;
            default: break;
        }
    }

    if (! lineColour.isTransparent())
    {
        g.setColour (lineColour);

        switch (currentOrientation)
        {
            case horizontalKeyboard:          g.fillRect (area.withWidth (1.0f)); break;
            case verticalKeyboardFacingLeft:  g.fillRect (area.withHeight (1.0f)); break;
            case verticalKeyboardFacingRight: g.fillRect (area.removeFromBottom (1.0f)); break;
            default: break;
        }

        // Only the last key draws its far edge as well; every other key's far edge is the next
        // key's leading line.
        if (midiNoteNumber == getRangeEnd())
        {
            switch (currentOrientation)
            {
                case horizontalKeyboard:          g.fillRect (area.expanded (1.0f, 0).removeFromRight (1.0f)); break;
                case verticalKeyboardFacingLeft:  g.fillRect (area.expanded (0, 1.0f).removeFromBottom (1.0f)); break;
                case verticalKeyboardFacingRight: g.fillRect (area.expanded (0, 1.0f).removeFromTop (1.0f)); break;
                default: break;
            }
        }
    }
}

void MidiKeyboardComponent::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area,
                                           bool isDown, bool isOver, juce::Colour noteFillColour)
{
    auto c = noteFillColour;

    if (isDown) c = c.overlaidWith (findColour (keyDownOverlayColourId));
    if (isOver) c = c.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    g.setColour (c);
    g.fillRect (area);

    // A held black key gets an outline in its own colour. An unheld one gets a brighter block
    // inset by an eighth of its width on each side and 7/8 of its length from the top: a 16 by 80
    // key gets a 12 by 70 block.
    if (isDown)
    {
        g.setColour (noteFillColour);
        g.drawRect (area);
    }
    else
    {
        g.setColour (c.brighter());
        const auto sideIndent = 1.0f / 8.0f;
        const auto topIndent = 7.0f / 8.0f;
        const auto w = area.getWidth();
        const auto h = area.getHeight();

        switch (getOrientation())
        {
            case horizontalKeyboard:          g.fillRect (area.reduced (w * sideIndent, 0).removeFromTop (h * topIndent)); break;
            case verticalKeyboardFacingLeft:  g.fillRect (area.reduced (0, h * sideIndent).removeFromRight (w * topIndent)); break;
            case verticalKeyboardFacingRight: g.fillRect (area.reduced (0, h * sideIndent).removeFromLeft (w * topIndent)); break;
            default: break;
        }
    }
}

juce::String MidiKeyboardComponent::getWhiteNoteText (int midiNoteNumber)
{
    // Only Cs get a label, using the octave numbering from getOctaveForMiddleC.
    if (midiNoteNumber % 12 == 0)
        return juce::MidiMessage::getMidiNoteName (midiNoteNumber, true, true, getOctaveForMiddleC());

    return {};
}

void MidiKeyboardComponent::colourChanged()
{
    // Opaque only when the white-note colour is opaque, since the background fill covers every
    // pixel with that colour.
    setOpaque (findColour (whiteNoteColourId).isOpaque());
    repaint();
}

// A key is drawn as the state has it now, which may be ahead of the last
// poll: what is drawn is recorded, so the poll that follows compares with the
// picture, not with its own last look. (A note that began and ended between
// two polls, drawn down by a paint in between, stayed down for good.)
bool MidiKeyboardComponent::drawnKeyState (int midiNoteNumber)
{
    const auto isOn = state.isNoteOnForChannels (midiInChannelMask, midiNoteNumber);
    keysCurrentlyDrawnDown.setBit (midiNoteNumber, isOn);
    return isOn;
}

void MidiKeyboardComponent::drawWhiteKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area)
{
    // Hover is taken from every source's slot, so two fingers each light their own key.
    drawWhiteNote (midiNoteNumber, g, area, drawnKeyState (midiNoteNumber),
                   mouseOverNotes.contains (midiNoteNumber), findColour (keySeparatorLineColourId),
                   findColour (textLabelColourId));
}

void MidiKeyboardComponent::drawBlackKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area)
{
    drawBlackNote (midiNoteNumber, g, area, drawnKeyState (midiNoteNumber),
                   mouseOverNotes.contains (midiNoteNumber), findColour (blackNoteColourId));
}

void MidiKeyboardComponent::handleNoteOn (corvane::MidiKeyboardState*, int, int, float)
{
    // May run on the audio thread, so it only triggers the poll; refreshKeysDown does the work
    // later on the message thread.
    keysChanged.trigger();
}

void MidiKeyboardComponent::handleNoteOff (corvane::MidiKeyboardState*, int, int, float)
{
    keysChanged.trigger();
}

// The default hooks let every press and drag play and do nothing on release; derived classes
// override them to refuse a key or react to it.
bool MidiKeyboardComponent::mouseDownOnKey (int, const juce::MouseEvent&)    { return true; }
bool MidiKeyboardComponent::mouseDraggedToKey (int, const juce::MouseEvent&) { return true; }
void MidiKeyboardComponent::mouseUpOnKey (int, const juce::MouseEvent&)      {}
} // namespace corvane::gui
