/*
 * Wraps an AudioProcessorValueTreeState, built from the effect parameter layout, in a
 * StubProcessor so tests can read and write phaser, chorus, ensemble and reverb settings in their
 * own units. createLayout lists each parameter with its kind, range and default. set and get
 * convert through each parameter's normalised range, and set notifies listeners as an editor
 * would. setBlocked switches the blocked flag on those of the given parameters that derive from
 * ProcessorParameterBase. The tree and a TimeInfo are public so effect units can bind to them
 * directly.
 */
#pragma once

#include "core/ProcessorParameterBase.h"
#include "core/ProcessorParameterBool.h"
#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"
#include "core/TimeInfo.h"
#include "tests/support/StubProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace lyrntest
{
/** A bare processor holding the instrument's effect parameters (same IDs,
    kinds, ranges and defaults as the real layout), for driving the effect
    units without the instrument. */
class EffectParameterProcessor : public StubProcessor
{
public:
    // The tree registers the layout's parameters with this processor under the state type
    // parameter_data.
    EffectParameterProcessor() : StubProcessor ("Effects"), tree (*this, nullptr, "parameter_data", createLayout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        using Float = corvane::ProcessorParameterFloat;
        using Int = corvane::ProcessorParameterInt;
        using Bool = corvane::ProcessorParameterBool;
        // Parameters made with this helper use their ID as their name too, and get a plain 0..1
        // range with no step; for example, PhaserRate defaults to 0.5.
        const auto continuous = [] (const char* id, float defaultValue)
        {
            return std::make_unique<Float> (id, id, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f), defaultValue, "",
                                            juce::AudioProcessorParameter::genericParameter, nullptr, nullptr);
        };

        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // Width is a bool that defaults to off.
        layout.add (std::make_unique<Bool> ("Width", "Width", false, "", nullptr, nullptr));

        layout.add (continuous ("PhaserRate", 0.5f));
        layout.add (std::make_unique<Bool> ("PhaserSync", "PhaserSync", true, "", nullptr, nullptr));
        layout.add (std::make_unique<Float> ("PhaserDepth", "PhaserDepth", 0.0f, 1.0f, 0.0f));
        // PhaserCentreFreq spans 300..1000 with a default of 560, in the parameter's own units.
        layout.add (std::make_unique<Float> ("PhaserCentreFreq", "PhaserCentreFreq", 300.0f, 1000.0f, 560.0f));
        layout.add (std::make_unique<Float> ("PhaserRes", "PhaserRes", 0.0f, (float) 0.99, 0.0f));
        layout.add (std::make_unique<Int> ("PhaserMode", "PhaserMode", 0, 1, 0, "", nullptr, nullptr));
        layout.add (std::make_unique<Float> ("PhaserMix", "PhaserMix", 0.0f, 1.0f, 0.0f));
        // Each of the four State parameters is an integer 0..1 that defaults to 1.
        layout.add (std::make_unique<Int> ("PhaserState", "PhaserState", 0, 1, 1, "", nullptr, nullptr));

        layout.add (std::make_unique<Float> ("ChorusRate", "ChorusRate", 0.1f, 3.0f, 1.0f));
        layout.add (std::make_unique<Float> ("ChorusDepth", "ChorusDepth", 0.0f, 1.0f, 0.5f));
        // ChorusMode is an integer 1..4 that defaults to 1.
        layout.add (std::make_unique<Int> ("ChorusMode", "ChorusMode", 1, 4, 1, "", nullptr, nullptr));
        layout.add (std::make_unique<Float> ("ChorusMix", "ChorusMix", 0.0f, 1.0f, 0.0f));
        layout.add (std::make_unique<Int> ("ChorusState", "ChorusState", 0, 1, 1, "", nullptr, nullptr));

        // EnsembleVoices takes 0..3 and defaults to 2.
        layout.add (std::make_unique<Int> ("EnsembleVoices", "EnsembleVoices", 0, 3, 2, "", nullptr, nullptr));
        layout.add (std::make_unique<Float> ("EnsembleDetune", "EnsembleDetune", 0.0f, 1.0f, 0.0f));
        layout.add (continuous ("EnsembleMix", 0.0f));
        layout.add (std::make_unique<Float> ("EnsembleTone", "EnsembleTone", 0.0f, 1.0f, 1.0f));
        layout.add (std::make_unique<Int> ("EnsembleType", "EnsembleType", 0, 1, 0, "", nullptr, nullptr));
        layout.add (std::make_unique<Int> ("EnsembleState", "EnsembleState", 0, 1, 1, "", nullptr, nullptr));

        layout.add (std::make_unique<Float> ("ReverbPredelay", "ReverbPredelay", 0.0f, 1.0f, 0.1f));
        layout.add (std::make_unique<Float> ("ReverbSize", "ReverbSize", 0.0f, 1.0f, 0.2f));
        layout.add (std::make_unique<Float> ("ReverbDecay", "ReverbDecay", 0.0f, 1.0f, 0.5f));
        layout.add (std::make_unique<Float> ("ReverbModFrequency", "ReverbModFrequency", 0.05f, 5.0f, 1.5f));
        layout.add (std::make_unique<Float> ("ReverbModDepth", "ReverbModDepth", 0.0f, 1.0f, 0.3f));
        // ReverbDamping is the only range here that is centred on zero: -1..1, default 0.
        layout.add (std::make_unique<Float> ("ReverbDamping", "ReverbDamping", -1.0f, 1.0f, 0.0f));
        layout.add (continuous ("ReverbMix", 0.0f));
        layout.add (std::make_unique<Int> ("ReverbState", "ReverbState", 0, 1, 1, "", nullptr, nullptr));
        return layout;
    }

    // Dereferences the tree's lookup, so the ID must be one of those createLayout adds.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree.getParameter (id); }

    /** Sets a parameter in its own units, the way an editor does. */
    void set (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        // convertTo0to1 maps through the parameter's own range, so the value should lie within it.
        // With the continuous helper's 0..1 range, set("ReverbMix", 0.3) stores 0.3 unchanged.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // The inverse of set: it reads the normalised value and maps it back through the same range,
    // so get after set returns the set value up to the range's snapping, as for the integer
    // parameters.
    float get (const juce::String& id) { auto& p = parameter (id); return p.convertFrom0to1 (p.getValue()); }

    /** What an effect lock does to each of its parameters. */
    void setBlocked (const juce::StringArray& ids, bool blocked)
    {
        // An ID that is not in the tree gives a null lookup, and a parameter that is not a
        // ProcessorParameterBase fails the dynamic_cast; both are skipped.
        for (const auto& id : ids)
            if (auto* b = dynamic_cast<corvane::ProcessorParameterBase*> (tree.getParameter (id)))
                b->setBlocked (blocked);
    }

    juce::AudioProcessorValueTreeState tree;
    // Held alongside the tree; nothing in this class reads or writes it.
    kvl::TimeInfo timeInfo;
};
} // namespace lyrntest
