/*
 * Adds a second value tree, filterTree, to the ParameterTreeProcessor base. It holds type, cutoff,
 * resonance and mode for layers 0 and 1 under the IDs from layerParameterIDs. setLayer writes one
 * of them in its own units through its normalised range.
 */
#pragma once

#include "core/LayerParameterIDs.h"
#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"
#include "support/ParameterTreeFixture.h"

#include <cmath>

namespace lyrntest
{
/** A bare processor holding the four filter parameters of both layers, with the instrument's
    ranges and defaults (cutoff logarithmic 20..20000 Hz, default 20000). */
class FilterParameterProcessor : public ParameterTreeProcessor
{
public:
    FilterParameterProcessor() : filterTree (*this, nullptr, "filters", createFilterLayout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout createFilterLayout()
    {
        using namespace LayerParam;
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // Maps normalised p to s*(e/s)^p, clamped to 20..20000; p = 0.5 gives sqrt(20*20000) =
        // 632.5 Hz. The inverse divides the log distance from 20 by log(1000).
        const juce::NormalisableRange<float> cutoffRange (
            20.0f, 20000.0f,
            [] (float s, float e, float p) { return juce::jlimit (s, e, std::exp (std::log (s) + p * (std::log (e) - std::log (s)))); },
            [] (float s, float e, float v) { return (std::log (v) - std::log (s)) / (std::log (e) - std::log (s)); },
            nullptr);

        // Each layer gets its own four parameters, taken from its row of layerParameterIDs by
        // LayerParam index.
        for (int layer = 0; layer < 2; ++layer)
        {
            const auto* ids = layerParameterIDs[layer];
            layout.add (std::make_unique<corvane::ProcessorParameterInt> (ids[FilterType], "Type", 0, 1, 0, "", nullptr, nullptr));
            layout.add (std::make_unique<corvane::ProcessorParameterFloat> (ids[FilterCutoff], "Cutoff", cutoffRange, 20000.0f,
                                                                           juce::String(), juce::AudioProcessorParameter::genericParameter,
                                                                           nullptr, nullptr));
            // Resonance spans 0.01..0.9 and defaults to its minimum, 0.01.
            layout.add (std::make_unique<corvane::ProcessorParameterFloat> (ids[FilterResonance], "Resonance", 0.01f, 0.9f, 0.01f));
            layout.add (std::make_unique<corvane::ProcessorParameterInt> (ids[FilterMode], "Mode", 0, 2, 0, "", nullptr, nullptr));
        }

        return layout;
    }

    /** Sets a layer parameter in its own units, the way an editor does. */
    void setLayer (int layer, int index, float value)
    {
        // layer must be 0 or 1 and index one of the four filter indices, so that the ID is one
        // this tree was built with.
        auto* p = filterTree.getParameter (layerParameterIDs[layer][index]);
        // For example, setLayer(0, FilterCutoff, 632.5) stores about 0.5 normalised through the
        // logarithmic cutoff range.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    juce::AudioProcessorValueTreeState filterTree;
};
} // namespace lyrntest
