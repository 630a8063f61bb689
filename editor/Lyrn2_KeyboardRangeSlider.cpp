/*
 * Places four note-range bars over a keyboard, one for each low or high note parameter of two
 * layers. Each parameter has a listener that moves its bar when the value changes and a writer
 * that drags use to set the value. resized gives the bars their widths, and placeBar gives them
 * their x positions. The edit mode from the per-instance tree picks which layer's two bars take
 * the mouse and get painted, and which handle image and colour they use.
 */
#include "editor/Lyrn2_KeyboardRangeSlider.h"

#include "core/GuiAssetSource.h"
#include "editor/GuiColourConstants.h"
#include "editor/InstanceSettingsKeys.h"
#include "gui_lib/MidiKeyboardComponent.h"

namespace
{
const char* const rangeParameterIDs[] = { "LayerALowNote", "LayerAHighNote", "LayerBLowNote", "LayerBHighNote" };
constexpr float maxBarWidth = 50.0f;

bool isBlackKey (int note)
{
    return juce::MidiMessage::isMidiNoteBlack (note);
}

int barIndex (int layer, int end)
{
    // Matches the Bar enum, while parameters are stored as layer * 2 + end; for example layer 1,
    // end 1 gives 3, highB.
    return end * 2 + layer; // low A, low B, high A, high B
}

// Any edit mode a damaged state may hold picks one of the four.
int modeIndex (int editMode)
{
    return juce::jlimit (0, Lyrn2_KeyboardRangeSlider::numHandleImages - 1, editMode);
}
} // namespace

Lyrn2_KeyboardRangeSlider::Lyrn2_KeyboardRangeSlider (corvane::gui::MidiKeyboardComponent& keyboardToUse,
                                                      juce::AudioProcessorValueTreeState& tree)
    : keyboard (keyboardToUse)
{
    for (int i = 0; i < 4; ++i)
    {
        parameters[(size_t) i] = tree.getParameter (rangeParameterIDs[i]);
        jassert (parameters[(size_t) i] != nullptr);

        if (parameters[(size_t) i] != nullptr)
        {
            writers[(size_t) i] = std::make_unique<corvane::gui::ParameterWriter> (*parameters[(size_t) i], nullptr);
            listeners[(size_t) i] = std::make_unique<corvane::AsyncAudioParameterListener>();
            // Parameter i is layer i / 2, end i % 2. For example, index 1, layer A's high note,
            // goes to bar 2, highA.
            listeners[(size_t) i]->attach (*parameters[(size_t) i], [this, bar = barIndex (i / 2, i % 2)] (float value) { placeBar (bar, value); });
        }
    }

    for (int mode = 0; mode < numHandleImages; ++mode)
        handleImages[(size_t) mode] = GuiAssetSource::getInstance().getLayerImage ("slider-keyboard.png", mode);
}

Lyrn2_KeyboardRangeSlider::~Lyrn2_KeyboardRangeSlider() = default;

void Lyrn2_KeyboardRangeSlider::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    auto remaining = w;
    // Hands out widths of up to 50 in turn from the slider's width, so a narrow slider leaves the
    // later bars less. Example: width 80 gives lowA 50, highA 30, and lowB and highB 0.
    const auto take = [&remaining]
    {
        const auto width = juce::jmin (remaining, maxBarWidth);
        remaining -= width;
        return width;
    };

    const auto lowAWidth = take();
    bars[lowA] = { 0.0f, 0.0f, lowAWidth, h };
    const auto highAWidth = take();
    bars[highA] = { w - highAWidth, 0.0f, highAWidth, h };
    bars[lowB] = { bars[lowA].getRight(), 0.0f, take(), h };
    const auto highBWidth = take();
    bars[highB] = { bars[highA].getX() - highBWidth, 0.0f, highBWidth, h };
}

void Lyrn2_KeyboardRangeSlider::placeBarsFromParameters()
{
    for (auto& listener : listeners)
        if (listener != nullptr)
            listener->handleAsyncUpdate();
}

//==============================================================================
float Lyrn2_KeyboardRangeSlider::lowBarCentre (int note) const
{
    // A black key uses its own left edge plus 10. A white key with a black key below it (D, E, G,
    // A, B) sits 10 left of that black key's right edge. C and F use their own left edge plus 5.
    const int n = juce::jlimit (keyboard.getRangeStart(), keyboard.getRangeEnd(), note);

    if (isBlackKey (n))
        return keyboard.getRectangleForKey (n).getX() + 10.0f;

    if (! isBlackKey (n + 1) || isBlackKey (n - 1))
        return keyboard.getRectangleForKey (n - 1).getRight() - 10.0f;

    return keyboard.getRectangleForKey (n).getX() + 5.0f;
}

float Lyrn2_KeyboardRangeSlider::highBarCentre (int note) const
{
    const int n = juce::jlimit (keyboard.getRangeStart(), keyboard.getRangeEnd(), note);

    // Note 96 takes its own right edge. A black key uses its right edge less 10. A white key with
    // a black key above it (C, D, F, G, A) takes that black key's left edge plus 5, while E and B
    // use their own right edge.
    if (n == 96)
        return keyboard.getRectangleForKey (n).getRight();

    if (isBlackKey (n))
        return keyboard.getRectangleForKey (n).getRight() - 10.0f;

    if (! isBlackKey (n - 1) || isBlackKey (n + 1))
        return keyboard.getRectangleForKey (n + 1).getX() + 5.0f;

    return keyboard.getRectangleForKey (n).getRight();
}

void Lyrn2_KeyboardRangeSlider::placeBar (int bar, float value)
{
    const int note = (int) value;
    const float centreInKeyboard = bar == lowA || bar == lowB ? lowBarCentre (note) : highBarCentre (note);
    // Converts from the keyboard's coordinates into the slider's, so the bar lines up with its key
    // wherever the two components sit.
    const float centre = getLocalPoint (&keyboard, juce::Point<float> (centreInKeyboard, 0.0f)).x;

    auto& r = bars[(size_t) bar];
    r.setX (centre - r.getWidth() * 0.5f);

    if (auto* parent = getParentComponent())
        parent->repaint();
}

//==============================================================================
int Lyrn2_KeyboardRangeSlider::endAt (juce::Point<float> position) const
{
    if (bars[(size_t) barIndex (editedLayer, 0)].contains (position))
        return 0;

    if (bars[(size_t) barIndex (editedLayer, 1)].contains (position))
        return 1;

    return -1;
}

bool Lyrn2_KeyboardRangeSlider::hitTest (int x, int y)
{
    const auto end = endAt ({ (float) x, (float) y });

    if (end < 0)
        return false; // the click falls through to what lies below

    draggedEnd = end;
    return true;
}

void Lyrn2_KeyboardRangeSlider::mouseDown (const juce::MouseEvent& e)
{
    const auto end = endAt (e.getEventRelativeTo (this).position);
    dragging = end >= 0;

    if (dragging)
        draggedEnd = end;
}

juce::RangedAudioParameter* Lyrn2_KeyboardRangeSlider::parameterFor (int layer, int end) const
{
    return parameters[(size_t) (layer * 2 + end)];
}

corvane::gui::ParameterWriter& Lyrn2_KeyboardRangeSlider::writerFor (int layer, int end) const
{
    return *writers[(size_t) (layer * 2 + end)];
}

void Lyrn2_KeyboardRangeSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || getWidth() <= 0)
        return;

    auto* low = parameterFor (editedLayer, 0);
    auto* high = parameterFor (editedLayer, 1);

    if (low == nullptr || high == nullptr)
        return;

    const auto x = e.getEventRelativeTo (this).position.x;
    // The x position, as a fraction of the width, is mapped through the low parameter's range,
    // whichever end is dragged.
    const auto v = low->getNormalisableRange().convertFrom0to1 (x / (float) getWidth());
    const auto plain = [] (juce::RangedAudioParameter* p) { return p->convertFrom0to1 (p->getValue()); };

    // Keeps the range at least one note wide: with the low note at 60, dragging the high bar down
    // to 58 writes 61.
    const auto value = draggedEnd == 1 ? juce::jmax (v, plain (low) + 1.0f)
                                       : juce::jmin (v, plain (high) - 1.0f);

    writerFor (editedLayer, draggedEnd).setAsCompleteGesture (value);

    // In mode 2 the other layer's same end gets the same value.
    if (editMode == 2 && parameterFor (1 - editedLayer, draggedEnd) != nullptr)
        writerFor (1 - editedLayer, draggedEnd).setAsCompleteGesture (value);
}

void Lyrn2_KeyboardRangeSlider::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property != InstanceSettingsKeys::editMode)
        return;

    editMode = (int) tree.getProperty (property);
    // Only mode 1 edits layer B; modes 0, 2 and 3 and any other value edit layer A.
    editedLayer = editMode == 1 ? 1 : 0;

    if (auto* parent = getParentComponent())
        parent->repaint();
}

//==============================================================================
void Lyrn2_KeyboardRangeSlider::paintBars (juce::Graphics& g) const
{
    // Bars are stored in the slider's coordinates; adding its position moves them into the
    // parent's, where this draws.
    const auto offset = getPosition().toFloat();
    const auto low = bars[(size_t) barIndex (editedLayer, 0)] + offset;
    const auto high = bars[(size_t) barIndex (editedLayer, 1)] + offset;
    const auto mode = modeIndex (editMode);

    if (high.getX() > low.getX())
    {
        g.setColour (guiColourConstants[mode]);
        const auto barHeight = low.getHeight();
        g.fillRect (juce::Rectangle<float> (low.getCentreX(), low.getY() + barHeight * 0.4f,
                                            high.getX() - low.getX(), barHeight / 8.0f));
    }

    // Offset mode draws the offset folder's handle; an unknown mode never
    // reads past the four loaded.
    const auto& handle = handleImages[(size_t) mode];
    g.setOpacity (1.0f);
    g.drawImage (handle, low, juce::RectanglePlacement::stretchToFit);
    g.drawImage (handle, high, juce::RectanglePlacement::stretchToFit);
}
