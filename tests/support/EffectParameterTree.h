/*
 * Gives tests an AudioProcessor whose only content is an AudioProcessorValueTreeState of the
 * chorus and ensemble parameters. toneAt measures one frequency component of a rendered buffer.
 * The constructor builds the tree and then applies the initial values through set, so units bound
 * afterwards see them. The AudioProcessor overrides are empty or return fixed answers, so the tree
 * is the only state kept.
 */
#pragma once

#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <complex>
#include <initializer_list>
#include <utility>

namespace lyrn::test
{
/** A bare processor holding the chorus and ensemble parameters with the instrument's IDs,
    ranges and defaults, for driving those units without the instrument. */
class EffectParameterTree : public juce::AudioProcessor
{
public:
    /** Values (in parameter units) applied before any unit binds. */
    explicit EffectParameterTree (std::initializer_list<std::pair<const char*, float>> values = {})
        : tree (*this, nullptr, "parameter_data", createLayout())
    {
        // Applied in list order, so a repeated ID ends at its last value. Each ID must be one from
        // createLayout, since set dereferences the lookup.
        for (const auto& [id, value] : values)
            set (id, value);
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        using Float = corvane::ProcessorParameterFloat;
        using Int = corvane::ProcessorParameterInt;
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // The IDs match the instrument's. The display names are spaced forms, and those are what
        // getName returns.
        layout.add (std::make_unique<Float> ("ChorusRate", "Chorus Rate", 0.1f, 3.0f, 1.0f));
        layout.add (std::make_unique<Float> ("ChorusDepth", "Chorus Depth", 0.0f, 1.0f, 0.5f));
        // ChorusMode is an integer 1..4 that defaults to 1.
        layout.add (std::make_unique<Int> ("ChorusMode", "Chorus Mode", 1, 4, 1, "", nullptr, nullptr));
        layout.add (std::make_unique<Float> ("ChorusMix", "Chorus Mix", 0.0f, 1.0f, 0.0f));
        layout.add (std::make_unique<Int> ("ChorusState", "Chorus State", 0, 1, 1, "", nullptr, nullptr));
        layout.add (std::make_unique<Float> ("EnsembleDetune", "Ensemble Detune", 0.0f, 1.0f, 0.0f));
        // EnsembleMix spans 0..1 and defaults to 0, so the ensemble is dry unless a test sets it.
        layout.add (std::make_unique<Float> ("EnsembleMix", "Ensemble Mix", 0.0f, 1.0f, 0.0f));
        layout.add (std::make_unique<Float> ("EnsembleTone", "Ensemble Tone", 0.0f, 1.0f, 1.0f));
        return layout;
    }

    /** Sets a parameter, in its own units, the way an editor does. */
    void set (const juce::String& id, float value)
    {
        auto* p = tree.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // These overrides satisfy AudioProcessor with no-ops. State save and load do nothing, so
    // values live only in the tree.
    const juce::String getName() const override                          { return "Effects"; }
    void prepareToPlay (double, int) override                            {}
    void releaseResources() override                                     {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                         { return 0.0; }
    bool acceptsMidi() const override                                    { return false; }
    bool producesMidi() const override                                   { return false; }
    juce::AudioProcessorEditor* createEditor() override                  { return nullptr; }
    bool hasEditor() const override                                      { return false; }
    int getNumPrograms() override                                        { return 1; }
    int getCurrentProgram() override                                     { return 0; }
    void setCurrentProgram (int) override                                {}
    const juce::String getProgramName (int) override                     { return {}; }
    void changeProgramName (int, const juce::String&) override           {}
    void getStateInformation (juce::MemoryBlock&) override               {}
    void setStateInformation (const void*, int) override                 {}

    juce::AudioProcessorValueTreeState tree;
};

/** Complex amplitude of the component at cyclesPerSample (2/n normalised: a unit sine reads 1). */
inline std::complex<double> toneAt (const float* x, int n, double cyclesPerSample)
{
    std::complex<double> sum;
    // Angular step per sample in radians; at 0.25 cycles per sample, w is pi/2.
    const double w = 2.0 * 3.141592653589793238 * cyclesPerSample;

    // Correlates x with a unit phasor turning by -w per sample: a single DFT bin at any frequency,
    // including non-integer bin positions.
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * std::polar (1.0, -w * i);

    // The 2/n factor makes a unit sine read magnitude 1. For n = 4 at 0.25 cycles per sample with
    // x = 0, 1, 0, -1, the sum is -2i, and scaled by 0.5 it gives -i, whose magnitude is 1.
    return sum * (2.0 / n);
}
} // namespace lyrn::test
