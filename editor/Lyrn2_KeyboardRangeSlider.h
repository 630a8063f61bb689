#pragma once

#include "core/AsyncAudioParameterListener.h"
#include "gui_lib/ParameterWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace corvane::gui
{
class MidiKeyboardComponent;
}

/** The four note-range bars above the keyboard: low and high note of layer A
    and of layer B, each placed over its key. Only the edited layer's two bars
    take the mouse; a drag writes the dragged note, keeping the low note at
    least one below the high one, and in link mode writes the other layer's
    same note too. The bars move only when their parameters change.

    It paints nothing itself: the range component around it draws the edited
    layer's bars (see paintBars). It listens to the per-instance tree for
    "EDIT_MODE" once its owner registers it. Message thread. */
class Lyrn2_KeyboardRangeSlider : public juce::Component,
                                  public juce::ValueTree::Listener,
                                  public juce::ChangeBroadcaster
{
public:
    Lyrn2_KeyboardRangeSlider (corvane::gui::MidiKeyboardComponent& keyboard, juce::AudioProcessorValueTreeState& parameters);
    ~Lyrn2_KeyboardRangeSlider() override;

    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Draws the edited layer's range line and its two handles, in the
        coordinates of the component that calls it (the slider's parent). */
    void paintBars (juce::Graphics& g) const;

    /** Places every bar for its parameter's current value (after a resize). */
    void placeBarsFromParameters();

    enum Bar
    {
        lowA,
        lowB,
        highA,
        highB
    };

    juce::Rectangle<float> getBar (int bar) const noexcept { return bars[(size_t) bar]; }
    int getEditMode() const noexcept { return editMode; }
    int getEditedLayer() const noexcept { return editedLayer; }

    /** The bar's centre for a note, in the keyboard's coordinates. */
    float lowBarCentre (int note) const;
    float highBarCentre (int note) const;

    static constexpr int numHandleImages = 4;

private:
    void placeBar (int bar, float value);
    /** The edited layer's bar under the point: low, high, or none (-1). */
    int endAt (juce::Point<float> position) const;
    juce::RangedAudioParameter* parameterFor (int layer, int end) const;
    corvane::gui::ParameterWriter& writerFor (int layer, int end) const;

    corvane::gui::MidiKeyboardComponent& keyboard;
    bool dragging = false;
    int editedLayer = 0;
    int draggedEnd = 0; // 0 low, 1 high
    int editMode = 0;

    // In the order low A, high A, low B, high B.
    std::array<juce::RangedAudioParameter*, 4> parameters {};
    // The bars follow their parameters without posting from the audio thread.
    std::array<std::unique_ptr<corvane::AsyncAudioParameterListener>, 4> listeners;
    std::array<std::unique_ptr<corvane::gui::ParameterWriter>, 4> writers;
    std::array<juce::Rectangle<float>, 4> bars;
    // The handle of each edit mode: layer A, layer B, link, offset.
    std::array<juce::Image, numHandleImages> handleImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lyrn2_KeyboardRangeSlider)
};
