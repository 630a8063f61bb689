#pragma once

#include "core/PendingFunction.h"
#include "engine/TavLfoQueueable.h"

#include <atomic>

/** The LFO of one synthesiser layer.

    Binds the layer's LFOShape, LFORate, LFOSync, LFOFadeIn and LFOSmooth and
    renders one sub-block of at most 64 values into its output buffer, which
    every voice of the layer reads. The rate is in Hz when free running; when
    synchronised it picks one of 16 beat divisions at the layer tempo. Depth
    and destination are the voice's business. */
class Pellar_LFO : public corvane::TavLfoQueueable
{
public:
    static constexpr int maxBlockSize = 64;
    static constexpr int numDivisions = 16;

    Pellar_LFO (int layer, juce::AudioProcessorValueTreeState& parameterTree);
    ~Pellar_LFO() override;

    void attachParameters (juce::AudioProcessorValueTreeState& parameterTree) override;
    void setRate (float x) override;

    //==============================================================================
    /** Audio thread, once per sub-block or piece of one: runs the tempo job when
        it is armed, then renders min (numSamples, 64) values into the output
        buffer (startsStep as TavLfoQueueable::render). */
    void renderBlock (int numSamples, bool startsStep = true);

    const float* getOutputBuffer() const noexcept { return output; }

    /** Message thread ("GLOBAL_TEMPO"): stores the layer tempo and arms the
        tempo job. Tempos that are not finite and positive are ignored. */
    void setTempo (float bpm);
    float getTempo() const noexcept { return tempo.load (std::memory_order_acquire); }

    /** The tempo job: the synthesiser runs it (runIfArmed) before rendering. */
    PendingFunction& getTempoJob() noexcept { return tempoJob; }

    /** The sync switch as this unit last applied it; safe on any thread. */
    bool isSynchronised() const noexcept { return synchronised.load (std::memory_order_relaxed); }

    int getLayer() const noexcept { return layer; }

    //==============================================================================
    /** LFOShape value to setShape code. */
    static int shapeCodeFor (float shapeValue) noexcept;
    /** The division a synchronised LFORate value selects, 0 to 15. */
    static int divisionIndexFor (float rateValue) noexcept;
    /** Period in samples of a division at samplesPerBeat. */
    static std::int64_t divisionSamples (int index, std::int64_t samplesPerBeat) noexcept;

private:
    void applyTempo();

    const int layer;
    float output[maxBlockSize] = {};
    corvane::StaticParameter sync;
    PendingFunction tempoJob { false, nullptr };
    std::atomic<float> tempo { 120.0f };
    std::atomic<bool> synchronised { false };
    float rateValue = 1.0f;   // the last rate given to setRate, for re-timing on a sync change

    JUCE_DECLARE_NON_COPYABLE (Pellar_LFO)
};
