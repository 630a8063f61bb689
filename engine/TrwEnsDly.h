#pragma once

#include "core/AudioProcessorBase.h"
#include "core/ForkSafe.h"
#include "core/ForkSafeAllocator.h"
#include "core/RampedQueueableParameter.h"
#include "engine/KvlLFO.h"

#include <cstdint>
#include <vector>

/** One line of the first ensemble: a delay swept sinusoidally around its
    centre by its own LFO, the swing set by "EnsembleDetune". The ring is a
    power of two long enough for the longest swing at the present rate. */
class TrwEnsDly : public corvane::AudioProcessorBase,
                  public corvane::ForkSafe
{
public:
    static constexpr int maxBlockSize = 64;

    /** The longest delay a line can be asked for: 60 ms centre + 0.1 + 6 ms. */
    static constexpr float maxDelayMs = 66.1f;

    /** Pointer slots. */
    enum Slot { inputSlot = 0, outputSlot = 1, centreSlot = 2, rateSlot = 3 };

    TrwEnsDly (juce::AudioProcessorValueTreeState& parameterTree, float sampleRate);
    ~TrwEnsDly() override;

    /** Restarts the LFO; the ring keeps its contents unless it must grow or shrink. */
    void setSampleRate (float newSampleRate) override;

    void setParamPointer (int slot, float* pointer) noexcept;

    /** Reads n samples from the input and writes n to the output, n <= 64. */
    void process (int numSamples) noexcept;

    /** Moves the parameter, the LFO and the write position on as process would, without sound. */
    void skip (int numSamples) noexcept;

    /** Silence in the ring; the position and the LFO run on. */
    void silence() noexcept;

    std::uint32_t getRingSize() const noexcept { return static_cast<std::uint32_t> (ring.size()); }
    const kvl::LFO& getLFO() const noexcept   { return lfo; }

    /** The ring size (a power of two) that holds the longest delay at this rate. */
    static std::uint32_t ringSizeFor (float sampleRate) noexcept;

private:
    void resizeRing (float rate);

    corvane::ForkSafeVector<float> ring;
    std::uint32_t mask = 0;
    std::uint32_t writeIndex = 0;
    float baseDelay = 0.0f;
    const float* input = nullptr;
    float* output = nullptr;
    const float* centreMs = nullptr;
    kvl::LFO lfo;
    float lfoBuffer[maxBlockSize] {};
    corvane::RampedQueueableParameter detune;
};
