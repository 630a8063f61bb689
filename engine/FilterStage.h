#pragma once

#include "core/AudioProcessorBase.h"
#include "core/RampedQueueableParameter.h"
#include "core/StaticParameter.h"
#include "engine/OB_Filters.h"
#include "engine/TrwVCF.h"

#include <array>

/** One channel of a voice's filter: both filter models, the layer's four filter parameters,
    and the model FilterType selects. The voice wires the buffers once, drains the stage's
    queues (processQueuedParameters) and then calls processSelected in each render call. */
class FilterStage : public corvane::AudioProcessorBase
{
public:
    FilterStage (int layer, juce::AudioProcessorValueTreeState& parameterTree);
    ~FilterStage() override;

    /** The base behaviour, then both filters. */
    void setSampleRate (float newSampleRate) override;

    /** Runs the selected filter over numSamples (at most the buffers' size);
        continuesStep as FilterBase::setContinuesStep. Just after FilterType has
        changed, runs both models and crosses from the old to the new over 5 ms. */
    void processSelected (int numSamples, bool continuesStep = false);

    /** True while a change of model is being crossed over (processSelected runs both). */
    bool isSwitching() const noexcept;

    /** Drops a crossing still waiting (a note starts: it has nothing to cross from). */
    void endSwitch() noexcept;

    /** Gives the address to both filters: 0 input, 1 output, 5 modulation, 6 key-track factor. */
    void setBuffer (int index, float* address) noexcept;

    int getSelected() const noexcept { return selected; }
    FilterBase& getFilter (int index) noexcept { return *filters[static_cast<size_t> (index)]; }
    TrwVCF& getFilter1() noexcept { return filter1; }
    OB_Filters& getFilter2() noexcept { return filter2; }

private:
    void select (float filterType) noexcept;

    static constexpr double switchSeconds = 0.005;
    static constexpr int maxRun = 64;

    const int layer;
    TrwVCF filter1;
    OB_Filters filter2;
    std::array<FilterBase*, 2> filters;
    int selected = 0;

    // A change of model crosses over, as an effect switches: the model switched to
    // starts from silence with its input fading in, the other fades out.
    struct Gains
    {
        float input = 1.0f, output = 0.0f;
    };

    void runFaded (int model, const Gains& gains, bool rising, float* destination, int n, bool continuesStep) noexcept;

    std::array<Gains, 2> gains {};
    float step = 1.0f / 221.0f;
    float* input = nullptr;
    float* output = nullptr;
    float scaledInput[64] {};
    float otherOutput[64] {};

    corvane::RampedQueueableParameter cutoff, resonance;
    corvane::StaticParameter mode, type;

    JUCE_DECLARE_NON_COPYABLE (FilterStage)
};
