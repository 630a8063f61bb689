#include "editor/LayerEditModel.h"

std::unique_ptr<LayerEditModel> LayerEditModel::create (juce::AudioProcessorValueTreeState& tree,
                                                        const juce::String& idA, const juce::String& idB)
{
    auto* a = tree.getParameter (idA);
    auto* b = tree.getParameter (idB);
    jassert (a != nullptr && b != nullptr); // the layer table and the layout are built together

    if (a == nullptr || b == nullptr)
        return {};

    return std::make_unique<LayerEditModel> (tree, *a, *b);
}

LayerEditModel::LayerEditModel (juce::AudioProcessorValueTreeState& treeToUse,
                                juce::RangedAudioParameter& a, juce::RangedAudioParameter& b)
    : tree (treeToUse),
      parameterA (a),
      parameterB (b),
      writerA (a, treeToUse.undoManager),
      writerB (b, treeToUse.undoManager)
{
}

LayerEditModel::~LayerEditModel() = default;

void LayerEditModel::setEditMode (int mode)
{
    editMode = mode;

    if (! isEditMode (mode))
        return;

    imageMode = mode;

    if (mode == 3)
    {
        originA = juce::jlimit (0.0f, 1.0f, parameterA.getValue());
        originB = juce::jlimit (0.0f, 1.0f, parameterB.getValue());
    }
}

int LayerEditModel::getShownLayer() const noexcept
{
    if (! isEditMode (editMode))
        return -1;

    return editMode == 1 ? 1 : 0;
}

juce::RangedAudioParameter* LayerEditModel::getShownParameter() noexcept
{
    const auto layer = getShownLayer();
    return layer < 0 ? nullptr : &getParameter (layer);
}

juce::RangedAudioParameter& LayerEditModel::getParameter (int layer) noexcept
{
    return layer == 0 ? parameterA : parameterB;
}

void LayerEditModel::beginDrag()
{
    // The host hears the press itself, A before B: touch automation holds the
    // parameters while the control is held, moved or not. Every mode but the
    // two single-layer ones holds both, a damaged one (which writes nothing)
    // included: the host sees the same gestures as in link mode.
    writerA.beginDrag (editMode != 1);
    writerB.beginDrag (editMode != 0);
}

void LayerEditModel::endDrag()
{
    const bool changed = writerA.isGestureOpen() || writerB.isGestureOpen();
    writerA.endDrag();
    writerB.endDrag();

    if (changed)
        closeUndoStep();
}

float LayerEditModel::offsetValueForB (float value) const
{
    // Both layers share one range.
    const auto& range = parameterA.getNormalisableRange();
    const auto n = range.convertTo0to1 (range.snapToLegalValue (value));
    const auto target = juce::jlimit (0.0f, 1.0f, n + (originB - originA));
    return range.snapToLegalValue (range.convertFrom0to1 (target));
}

bool LayerEditModel::move (float value)
{
    switch (editMode)
    {
        case 0: writerA.set (value); return true;
        case 1: writerB.set (value); return true;
        case 2: writerA.set (value); writerB.set (value); return true;
        case 3: writerA.set (value); writerB.set (offsetValueForB (value)); return true;
        default: return false;
    }
}

bool LayerEditModel::click (bool on)
{
    if (! isEditMode (editMode))
        return false;

    const auto value = [] (juce::RangedAudioParameter& p, bool isOn) { return p.convertFrom0to1 (isOn ? 1.0f : 0.0f); };

    if (editMode != 1)
    {
        writerA.setAsCompleteGesture (value (parameterA, on));
        closeUndoStep();
    }

    if (editMode != 0)
    {
        writerB.setAsCompleteGesture (value (parameterB, on));
        closeUndoStep();
    }

    return true;
}

void LayerEditModel::closeUndoStep()
{
    // Copying the state flushes the parameters into the tree now, into the
    // transaction the gesture began.
    if (tree.undoManager != nullptr)
        tree.copyState();
}
