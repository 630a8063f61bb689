#include "engine/FilterStage.h"

#include "core/LayerParameterIDs.h"

FilterStage::FilterStage (int layerIndex, juce::AudioProcessorValueTreeState& parameterTree)
    : corvane::AudioProcessorBase (parameterTree, 44100.0f),
      layer (layerIndex),
      filter1 (parameterTree, 44100.0f),
      filter2 (parameterTree, 44100.0f),
      filters { &filter1, &filter2 }
{
    const auto* ids = layerParameterIDs[layer];

    initialiseParameter (cutoff, [this] (float hz) { filter1.setCutoff (hz); filter2.setCutoff (hz); },
                         ids[LayerParam::FilterCutoff]);
    initialiseParameter (resonance, [this] (float r) { filter1.setResonance (r); filter2.setResonance (r); },
                         ids[LayerParam::FilterResonance]);
    initialiseParameter (mode, [this] (float m) { filter1.setMode (static_cast<int> (m)); filter2.setMode (static_cast<int> (m)); },
                         ids[LayerParam::FilterMode]);
    initialiseParameter (type, [this] (float t) { select (t); }, ids[LayerParam::FilterType]);

    // Binding queues nothing: start both models from the present values.
    filter1.setCutoff (cutoff.getTargetValue());
    filter2.setCutoff (cutoff.getTargetValue());
    filter1.setResonance (resonance.getTargetValue());
    filter2.setResonance (resonance.getTargetValue());
    filter1.setMode (static_cast<int> (mode.getTargetValue()));
    filter2.setMode (static_cast<int> (mode.getTargetValue()));
    select (type.getTargetValue());
}

FilterStage::~FilterStage() = default;

void FilterStage::setSampleRate (float newSampleRate)
{
    corvane::AudioProcessorBase::setSampleRate (newSampleRate);
    filter1.setSampleRate (newSampleRate);
    filter2.setSampleRate (newSampleRate);
}

void FilterStage::processSelected (int numSamples, bool continuesStep)
{
    auto* filter = filters[static_cast<size_t> (selected)];
    filter->setContinuesStep (continuesStep);
    filter->process (numSamples);
}

void FilterStage::setBuffer (int index, float* address) noexcept
{
    filter1.setBuffer (index, address);
    filter2.setBuffer (index, address);
}

void FilterStage::select (float filterType) noexcept
{
    // a value outside the table keeps the model in use
    if (filterType >= 0.0f && filterType < static_cast<float> (filters.size()))
        selected = static_cast<int> (filterType);
}
