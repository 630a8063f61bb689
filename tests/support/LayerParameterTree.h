#pragma once

#include "core/LayerParameterIDs.h"
#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"
#include "tests/support/StubProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lyrntest
{
/** A bare processor whose tree holds the LFO and EQ parameters of both layers,
    with the instrument's IDs, ranges and defaults, for driving the layer LFO
    and the layer EQ without the instrument. */
class LayerParameterTree : public StubProcessor
{
public:
    LayerParameterTree() : StubProcessor ("LayerParameterTree"), tree (*this, nullptr, "parameter_data", createLayout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        using Float = corvane::ProcessorParameterFloat;
        using Int = corvane::ProcessorParameterInt;
        using namespace LayerParam;
        const auto continuous = [] (float lo, float hi) { return juce::NormalisableRange<float> (lo, hi, 0.0f); };
        const auto generic = juce::AudioProcessorParameter::genericParameter;

        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        for (int layer = 0; layer < 2; ++layer)
        {
            const auto* id = layerParameterIDs[layer];
            const auto addFloat = [&] (int index, juce::NormalisableRange<float> range, float def)
            {
                layout.add (std::make_unique<Float> (id[index], id[index], range, def, "", generic, nullptr, nullptr));
            };

            addFloat (LFORate, continuous (0.125f, 10.0f), 0.125f);
            layout.add (std::make_unique<Float> (id[LFOAmount], id[LFOAmount], 0.0f, 3.46f, 0.0f));
            layout.add (std::make_unique<Int> (id[LFOSync], id[LFOSync], 0, 1, 0, "", nullptr, nullptr));
            layout.add (std::make_unique<Int> (id[LFOShape], id[LFOShape], 0, 4, 0, "", nullptr, nullptr));
            layout.add (std::make_unique<Int> (id[LFOTarget], id[LFOTarget], 0, 3, 0, "", nullptr, nullptr));
            addFloat (LFOFadeIn, continuous (0.0f, 10.0f), 0.0f);
            layout.add (std::make_unique<Float> (id[LFOSmooth], id[LFOSmooth], 0.02f, 1.0f, 0.02f));
            addFloat (EQLowGain, continuous (-6.0f, 6.0f), 0.0f);
            addFloat (EQMidGain, continuous (-6.0f, 6.0f), 0.0f);
            addFloat (EQHighGain, continuous (-6.0f, 6.0f), 0.0f);
            addFloat (EQLowCrossover, continuous (0.3291f, 0.7f), 0.485f);
            addFloat (EQHighCrossover, continuous (0.26f, 0.6831f), 0.4472f);
        }

        return layout;
    }

    /** Sets a layer parameter in its own units, as an editor or a patch load does. */
    void set (int layer, int index, float value)
    {
        auto& p = *tree.getParameter (layerParameterIDs[layer][index]);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    juce::AudioProcessorValueTreeState tree;
};
} // namespace lyrntest
