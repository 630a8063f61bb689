#pragma once

#include "core/AudioProcessorBase.h"
#include "core/RampedQueueableParameter.h"
#include "core/StaticParameter.h"
#include "engine/LfoFadeIn.h"
#include "engine/LfoOsc.h"
#include "engine/TimeUnit.h"

namespace corvane
{
/** A parameter-driven LFO rendered block by block: shape selection, amount,
    restart, fade-in and glide. A derived class binds the four parameter
    members and supplies the rate rule (setRate).

    Everything but construction, destruction and setSampleRate runs on the
    audio thread; render applies queued parameter changes first. */
class TavLfoQueueable : public AudioProcessorBase
{
public:
    /** Shape codes of setShape. */
    enum ShapeCode
    {
        sineShape = 0,
        squareShape = 2,
        sawShape = 3,
        redNoiseShape = 10,
        unipolarSquareShape = 11
    };

    explicit TavLfoQueueable (juce::AudioProcessorValueTreeState& parameterTree);
    ~TavLfoQueueable() override;

    /** Passes the rate to the oscillator and the fade; bound parameters keep
        their glide lengths. */
    void setSampleRate (float newSampleRate) override;

    /** Phase 0 and the fade starts again. */
    virtual void restart();

    /** Binds the derived class's parameters; nothing here. */
    virtual void attachParameters (juce::AudioProcessorValueTreeState& parameterTree);

    /** Free running: x in Hz. Derived classes supply their own rule. */
    virtual void setRate (float x);

    /** Writes numSamples values into out. A call that continues a grid step
        (startsStep false) leaves the queued parameter changes and glide steps
        to the next step's start. */
    void render (float* out, int numSamples, bool startsStep = true);

    void setShape (float code);
    /** Crossing the threshold upwards restarts the shape at phase 0. */
    void setAmount (float newAmount);
    /** Fade time in beats of the time unit. */
    void setFadeIn (float beats);
    /** Glide time as a fraction of the period. */
    void setSmoothing (float fractionOfPeriod);
    void setPhase (float phase);

    //==============================================================================
    const tav::dsp::LfoOsc& getOscillator() const noexcept     { return oscillator; }
    const tav::dsp::LfoFadeIn& getFade() const noexcept        { return fade; }
    const tav::mppi::TimeUnit& getTimeUnit() const noexcept    { return timeUnit; }
    float getAmount() const noexcept                           { return amount; }
    bool isActive() const noexcept                             { return active; }

protected:
    tav::dsp::LfoOsc oscillator;
    tav::dsp::LfoFadeIn fade;
    float polarity = 1.0f;
    float amount = 0.0f;
    bool active = false;
    static constexpr float threshold = 0.001f;
    tav::mppi::TimeUnit timeUnit;

    RampedQueueableParameter rate;
    StaticParameter shape;
    RampedQueueableParameter smoothing;
    RampedQueueableParameter fadeIn;

    JUCE_DECLARE_NON_COPYABLE (TavLfoQueueable)
};
} // namespace corvane
