#pragma once

#include "core/ForkSafeAllocator.h"
#include "core/RampedQueueableParameter.h"
#include "engine/CDSPBase.h"
#include "engine/CDSPModulation.h"
#include "engine/CDSPOnePoleFreq.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace corvane { class AudioProcessorBase; }

/** Ensemble 2: four modulated-delay voices in parallel, an optional low boost of their sum
    (vintage mode), a slow stereo phaser on the wet signal, and an equal-power dry/wet mix.

    Settings: 0 vintage, 1 tone (0..1), 4 mix (0..1), 5 level, 6 depth (detune, 0..1),
    7 bypass, 9 feedback. The host parameters "EnsembleTone", "EnsembleMix" and
    "EnsembleDetune" reach settings 1, 4 and 6 through initialiseParamameters. */
class CDSPEnsemble : public CDSPBase
{
public:
    CDSPEnsemble();
    ~CDSPEnsemble() override;

    /** Not on the audio thread: the voices' rings may grow. */
    float setSampleRate (float newSampleRate) override;
    void setParameter (std::uint32_t index, float value) override;
    float getParameter (std::uint32_t index) const override;
    /** Two channels, in place allowed; calls of any length (processed in slices). */
    void process (const float* const* inputs, float* const* outputs, std::int32_t numSamples) override;
    /** Not used: passes the signal through. */
    void process (const double* const* inputs, double* const* outputs, std::int32_t numSamples) override;
    void reset() override;

    /** Moves every block's glide, LFO phases and ring positions on as process would, without
        sound (reset clears the sound and leaves them running). */
    void skip (std::int32_t numSamples) noexcept;

    /** Writes a readable form of a setting into text (at most size bytes, terminated). */
    virtual void getParameterText (std::uint32_t index, char* text, std::size_t size) const;

    /** Binds the three host parameters on the given unit and applies their present values. */
    void initialiseParamameters (corvane::AudioProcessorBase& unit);

    /** Corner of the vintage low boost. */
    static constexpr float vintageCutoffHz = 800.0f;
    static constexpr int numVoices = 4;
    static constexpr int initialCapacity = 512;

    const CDSPModulation& getVoice (int index) const noexcept { return *voices[(std::size_t) index]; }
    const CDSPModulation& getWetPhaser() const noexcept       { return *wetPhaser; }
    const CDSPOnePoleFreq& getVintageFilter() const noexcept  { return vintageLeft; }
    float getDryGain() const noexcept                         { return dryGain; }
    float getWetGain() const noexcept                         { return wetGain; }

private:
    void setVoiceDepths (float depthValue);
    void processSlice (const float* const* inputs, float* const* outputs, std::int32_t n) noexcept;

    corvane::RampedQueueableParameter tone, mix, detune;

    std::array<std::unique_ptr<CDSPModulation>, numVoices> voices;
    std::unique_ptr<CDSPModulation> wetPhaser;
    CDSPOnePoleFreq vintageLeft, vintageRight;

    corvane::ForkSafeVector<float> tempLeft, tempRight, wetLeft, wetRight;
    std::int32_t bufferCapacity = initialCapacity;

    bool bypassed = false;
    float depthSetting = 1.0f;
    float feedbackSetting = 0.7f;
    float toneSetting = 1.0f;
    float mixSetting = 0.0f;
    float dryGain = 0.0f, wetGain = 1.0f;
    float levelSetting = 1.0f, levelGain = 1.0f;
    bool vintage = false;
};
