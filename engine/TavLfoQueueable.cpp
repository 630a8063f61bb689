/*
 * Renders an LFO block by block: each sample steps the fade, advances the oscillator by one sample
 * and scales its value by polarity, fade level and amount. The setters check their input and pass
 * it on to the oscillator, the fade or the time unit. setAmount also keeps the active flag, and a
 * block rendered while inactive is all zeros. Queued parameter changes are applied only when a
 * block starts a step.
 */
#include "engine/TavLfoQueueable.h"

#include <cmath>

namespace corvane
{
TavLfoQueueable::TavLfoQueueable (juce::AudioProcessorValueTreeState& parameterTree)
    : AudioProcessorBase (parameterTree, 44100.0f)
{
}

TavLfoQueueable::~TavLfoQueueable() = default;

void TavLfoQueueable::setSampleRate (float newSampleRate)
{
    // A rate that is not finite or not positive is ignored, so the previous rate stays in all
    // three places.
    if (! (std::isfinite (newSampleRate) && newSampleRate > 0.0f))
        return;

    sampleRate = newSampleRate;
    oscillator.setSampleRate (newSampleRate);
    fade.setSampleRate (newSampleRate);
}

void TavLfoQueueable::restart()
{
    oscillator.setPhase (0.0);
    fade.restart();
}

void TavLfoQueueable::attachParameters (juce::AudioProcessorValueTreeState&) {}

void TavLfoQueueable::setRate (float x)
{
    // Rates that are not finite or not positive are ignored; 2 Hz, for example, sets a period of
    // 0.5.
    if (std::isfinite (x) && x > 0.0f)
        oscillator.setPeriod (1.0f / x);
}

void TavLfoQueueable::render (float* out, int numSamples, bool startsStep)
{
    if (startsStep)
        processQueuedParameters (numSamples);

    if (! active)
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = 0.0f;
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        fade.step();
        oscillator.advance (1);
        // A negative amount beyond the threshold keeps the LFO active, but the value is 0 unless
        // amount is positive, so such blocks output silence.
        const double value = amount > 0.0f ? (double) (oscillator.getValue() * polarity) * fade.getLevel() : 0.0;
        out[i] = (float) (amount * value);
    }
}

void TavLfoQueueable::setShape (float code)
{
    using tav::dsp::LfoOsc;

    // Codes that are not finite or are huge fall back to sine; the rest truncate toward zero, so
    // 2.7 selects square and -0.5 selects sine.
    const int whole = std::isfinite (code) && std::abs (code) < 1.0e6f ? (int) code : sineShape;
    std::int32_t shapeClass = LfoOsc::sine;

    // Codes 1 and 4 to 9 belong to shapes no layer setting selects: sine.
    switch (whole)
    {
        case squareShape:         shapeClass = LfoOsc::square; break;
        case sawShape:            shapeClass = LfoOsc::saw; break;
        case redNoiseShape:       shapeClass = LfoOsc::redNoise; break;
        case unipolarSquareShape: shapeClass = LfoOsc::unipolarSquare; break;
        default:                  break;
    }

    polarity = 1.0f;
    oscillator.setShapeClass (shapeClass);
}

void TavLfoQueueable::setAmount (float newAmount)
{
    if (! std::isfinite (newAmount))
        return;

    // Phase resets only on an upward crossing: going from 0 to 0.5 restarts the shape, going from
    // 0.5 to 0.8 does not.
    if (amount <= threshold && newAmount > threshold)
        oscillator.setPhase (0.0);

    amount = newAmount;
    // Uses the absolute value, so -0.5 counts as active.
    active = std::abs (newAmount) > threshold;
}

void TavLfoQueueable::setFadeIn (float beats)
{
    fade.setTime ((float) timeUnit.beatsToSeconds (beats));
}

void TavLfoQueueable::setSmoothing (float fractionOfPeriod)
{
    oscillator.setSmoothing (fractionOfPeriod);
}

void TavLfoQueueable::setPhase (float phase)
{
    oscillator.setPhase (phase);
}
} // namespace corvane
