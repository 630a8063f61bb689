#pragma once

#include "gui_lib/ParameterWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** What one layer control edits: the rules of "EDIT_MODE" for a pair of
    layer parameters (A and B of one index of the layer table).

    | mode       | shows | a move writes            | a click writes        |
    |------------|-------|--------------------------|-----------------------|
    | 0 layer A  | A     | A                        | A                     |
    | 1 layer B  | B     | B                        | B                     |
    | 2 link     | A     | A, then B the same       | A, then B             |
    | 3 offset   | A     | A, then B at its offset  | A, then B (as link)   |
    | any other  | none  | nothing                  | nothing               |

    Offset mode keeps the normalised distance B - A that the two had when the
    mode was entered, clipped at the ends of the range. A drag is one gesture
    per parameter the mode writes, all begun when the drag begins (A first)
    and ended with it, and one undo step when it changed anything; a click is
    a complete gesture per parameter, each an undo step of its own. Any other
    mode value comes only from a damaged state: it writes and shows nothing
    and keeps the last image folder, but a drag still holds both parameters,
    as in link mode.

    Both attachments of the layer controls carry one; it touches no component.
    Message thread only. */
class LayerEditModel
{
public:
    /** A model on two parameters of the tree; nullptr (and an assertion) when
        either ID names no parameter. */
    static std::unique_ptr<LayerEditModel> create (juce::AudioProcessorValueTreeState& tree,
                                                   const juce::String& idA, const juce::String& idB);

    LayerEditModel (juce::AudioProcessorValueTreeState& tree,
                    juce::RangedAudioParameter& parameterA, juce::RangedAudioParameter& parameterB);
    ~LayerEditModel();

    static bool isEditMode (int mode) noexcept { return mode >= 0 && mode <= 3; }

    /** Takes the new mode; entering offset mode records both origins. */
    void setEditMode (int mode);
    int getEditMode() const noexcept { return editMode; }

    /** The edit mode whose image folder the control shows: the last valid
        mode, 0 until there is one. */
    int getImageMode() const noexcept { return imageMode; }

    /** The layer whose value the control shows (0 or 1), -1 for none. */
    int getShownLayer() const noexcept;

    /** The shown parameter, nullptr for none. */
    juce::RangedAudioParameter* getShownParameter() noexcept;

    juce::RangedAudioParameter& getParameter (int layer) noexcept;

    /** A slider drag: the gestures of the parameters the mode writes begin
        now (a parameter the mode comes to write later, at its first change)
        and all of them end with the drag. */
    void beginDrag();
    void endDrag();

    /** A slider move to value, in the parameters' units; true when the mode writes. */
    bool move (float value);

    /** A button click leaving the button on or off; true when the mode writes. */
    bool click (bool on);

    /** B's value for A at value in offset mode. */
    float offsetValueForB (float value) const;

private:
    corvane::gui::ParameterWriter& writer (int layer) noexcept { return layer == 0 ? writerA : writerB; }
    /** Records what is written so far in its own undo step (the tree records
        parameter values on a timer, so two quick writes would share one). */
    void closeUndoStep();

    juce::AudioProcessorValueTreeState& tree;
    juce::RangedAudioParameter& parameterA;
    juce::RangedAudioParameter& parameterB;
    corvane::gui::ParameterWriter writerA, writerB;
    int editMode = -1;
    int imageMode = 0;
    float originA = 0.0f, originB = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (LayerEditModel)
};
