/*
 * Steps a linear envelope through idle, attack, decay, sustain and release, one value per sample.
 * Rates are level changes per sample. Only setParameters recomputes them from the parameters and
 * the sample rate, so a new sample rate takes effect at the next setParameters. noteOn and noteOff
 * pick the stage and getNextSample moves the value. applyTo multiplies a buffer by those values,
 * with a shortcut for idle and sustain.
 */
#include "engine/VoiceEnvelope.h"

#include <algorithm>

void VoiceEnvelope::setSampleRate (double newSampleRate) noexcept
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
}

void VoiceEnvelope::setParameters (const Parameters& newParameters) noexcept
{
    parameters = newParameters;
    recalculateRates();
}

void VoiceEnvelope::reset() noexcept
{
    value = 0.0f;
    state = State::idle;
}

void VoiceEnvelope::noteOn() noexcept
{
    // Stages without a duration have a rate of -1 and are skipped. Attack starts from the current
    // value, so a retrigger does not drop to zero. Sustain 1 gives decay a rate of 0, which also
    // skips it.
    if (attackRate > 0.0f)
    {
        state = State::attack;
    }
    else if (decayRate > 0.0f)
    {
        value = 1.0f;
        state = State::decay;
    }
    else
    {
        value = parameters.sustain;
        state = State::sustain;
    }
}

void VoiceEnvelope::noteOff() noexcept
{
    if (state == State::idle)
        return;

    if (parameters.release > 0.0f)
    {
        // Sized to reach zero in the release time from wherever the value is. For example, 0.5
        // with a release of 0.1 s at 44100 Hz falls by about 0.000113 per sample, over 4410
        // samples.
        releaseRate = static_cast<float> (value / (parameters.release * sampleRate));
        state = State::release;
    }
    else
    {
        reset();
    }
}

float VoiceEnvelope::rateFor (float distance, float seconds) const noexcept
{
    return seconds > 0.0f ? static_cast<float> (distance / (seconds * sampleRate)) : -1.0f;
}

void VoiceEnvelope::recalculateRates() noexcept
{
    attackRate = rateFor (1.0f, parameters.attack);
    decayRate = rateFor (1.0f - parameters.sustain, parameters.decay);

    if (state == State::release)
    {
        // From here, in the new release time: the sustain level no longer matters.
        if (parameters.release > 0.0f)
            releaseRate = rateFor (value, parameters.release);
        else
            reset();

        return;
    }

    releaseRate = rateFor (parameters.sustain, parameters.release);

    // A change can leave the current stage with no rate, or leave the value already at or below a
    // new sustain level. In either case the envelope moves to the next stage at once.
    if ((state == State::attack && attackRate <= 0.0f)
        || (state == State::decay && (decayRate <= 0.0f || value <= parameters.sustain)))
        goToNextState();
}

void VoiceEnvelope::goToNextState() noexcept
{
    if (state == State::attack)
        state = decayRate > 0.0f ? State::decay : State::sustain;
    else if (state == State::decay)
        state = State::sustain;
    else if (state == State::release)
        reset();
}

float VoiceEnvelope::getNextSample() noexcept
{
    switch (state)
    {
        case State::idle:
            return 0.0f;

        case State::attack:
            value += attackRate;

            if (value >= 1.0f)
            {
                value = 1.0f;
                goToNextState();
            }
            break;

        case State::decay:
            value -= decayRate;

            if (value <= parameters.sustain)
            {
                value = parameters.sustain;
                goToNextState();
            }
            break;

        case State::sustain:
            value = parameters.sustain;
            break;

        case State::release:
            value -= releaseRate;

            if (value <= 0.0f)
                goToNextState();
            break;
    }

    return value;
}

void VoiceEnvelope::applyTo (float* dest, int n) noexcept
{
    if (state == State::idle)
    {
        std::fill (dest, dest + n, 0.0f);
        return;
    }

    if (state == State::sustain)
    {
        // Held where a sample-by-sample run would leave it, so that a release
        // after a sustain change starts from the level heard.
        const float level = value = parameters.sustain;

        // A level of 1 leaves the buffer unchanged.
        if (level == 0.0f)
            std::fill (dest, dest + n, 0.0f);
        else if (level != 1.0f)
            for (int i = 0; i < n; ++i)
                dest[i] *= level;

        return;
    }

    for (int i = 0; i < n; ++i)
        dest[i] *= getNextSample();
}
