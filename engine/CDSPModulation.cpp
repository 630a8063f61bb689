/*
 * Runs a stereo modulated effect in one of four forms chosen by setting 0: a delay line read at a
 * position swept by a parabolic LFO, with or without feedback and optionally cross-coupled between
 * channels; a chain of allpass stages whose coefficient is swept; or amplitude modulation. Every
 * form blends dry and wet with square-root gains from the mix setting. Depth changes glide over a
 * quarter second, and process and skip both advance the glide and the two LFO phases, so skipped
 * blocks keep the modulation in step. Changing the delay or the rate can grow the rings, which
 * allocates.
 */
#include "engine/CDSPModulation.h"

#include "engine/CDSPFlush.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::uint32_t minimumRingSize = 4096;

// Square root of the amount, with negatives taken as 0 and results below 1e-20 snapped to 0; mix
// 0.5 gives about 0.707 for both dry and wet.
float gainOf (float amount) noexcept
{
    const float g = std::sqrt (std::max (0.0f, amount));
    return g < 1.0e-20f ? 0.0f : g;
}

/** Phases live in (-1, 1]: one cycle is two units. */
float wrapPhase (float p) noexcept
{
    // A non-finite phase restarts at 0 and never reaches the loops below, which could not move it.
    if (! std::isfinite (p))
        return 0.0f;

    while (p > 1.0f)
        p -= 2.0f;

    while (p <= -1.0f)
        p += 2.0f;

    return p;
}
} // namespace

//==============================================================================
void CDSPModulation::Ring::ensureHolds (std::uint32_t delay)
{
    // The read at delay j touches j + 1 samples behind the last write.
    std::uint32_t size = minimumRingSize;

    // Doubles from 4096 until the ring holds delay + 2 samples, capped at 2^30; a delay of 5000
    // gives 8192. The power of two lets indices wrap with mask.
    while (size < delay + 2u && size < (1u << 30))
        size <<= 1;

    // Rings never shrink; one that is already large enough keeps its contents.
    if (size <= data.size())
        return;

    // Growth discards the old contents, so a longer delay starts from silence; masking keeps
    // writeIndex inside the new size.
    data.assign (size, 0.0f);
    mask = size - 1;
    writeIndex &= mask;
}

void CDSPModulation::Ring::clear() noexcept
{
    std::fill (data.begin(), data.end(), 0.0f);
}

//==============================================================================
CDSPModulation::CDSPModulation()
{
    // Every cached value is derived from the defaults so the object works before setSampleRate;
    // the increment is twice rate over sample rate because a cycle spans 2 phase units.
    phaseIncrement = rateHz * 2.0f / sampleRate;
    dryGain = gainOf (1.0f - mixParam);
    wetMix = gainOf (mixParam);
    delaySamples = (std::uint32_t) (delayMs * 0.001f * sampleRate);
    depthSamples = (std::uint32_t) ((float) delaySamples * depth);
    glideTarget = depthSamples;
    // Depth changes glide over a quarter second of samples.
    glideLength = sampleRate * 0.25f;
    growRings();
    toneLeft.setFrequency (15000.0f);
    toneRight.setFrequency (15000.0f);
    // Sweep bounds are kept as fractions of the sample rate for the phaser coefficient formula.
    sweepMinimum = sweepMinimumHz / sampleRate;
    sweepMaximum = sweepMaximumHz / sampleRate;
    sweepRange = sweepMaximum - sweepMinimum;
}

CDSPModulation::~CDSPModulation() = default;

void CDSPModulation::growRings()
{
    ringLeft.ensureHolds (delaySamples);
    ringRight.ensureHolds (delaySamples);
}

float CDSPModulation::setSampleRate (float newSampleRate)
{
    // Non-positive and non-finite rates return 0 before the base or any cached value is changed.
    if (! (newSampleRate > 0.0f) || ! std::isfinite (newSampleRate))
        return 0.0f;

    const float ratio = CDSPBase::setSampleRate (newSampleRate);

    // Delay and depth are recomputed in samples for the new rate, and any glide in progress is
    // dropped, jumping to the target depth.
    delaySamples = (std::uint32_t) (delayMs * 0.001f * sampleRate);
    depthSamples = (std::uint32_t) ((float) delaySamples * depth);
    glideCounter = 0;
    glideTarget = depthSamples;
    glideLength = sampleRate * 0.25f;
    growRings();
    phaseIncrement = rateHz * 2.0f / sampleRate;
    toneLeft.setSampleRate (sampleRate);
    toneRight.setSampleRate (sampleRate);
    highPassLeft.setSampleRate (sampleRate);
    highPassRight.setSampleRate (sampleRate);
    sweepMinimum = sweepMinimumHz / sampleRate;
    sweepMaximum = sweepMaximumHz / sampleRate;
    sweepRange = sweepMaximum - sweepMinimum;
    return ratio;
}

void CDSPModulation::setParameter (std::uint32_t index, float value)
{
    if (! std::isfinite (value))
        return;

    switch (index)
    {
        case 0:
        {
            if (value == shapeParam)
                return;

            shapeParam = value;
            // Shape is scaled to tenths and truncated: below 0.2 gives the plain delay without
            // feedback, below 0.5 the plain delay, below 0.8 the phaser, and anything higher the
            // amplitude form; 0.35 gives 3, the plain delay.
            const auto v = (int) (value * 10.0f);
            const int newForm = v <= 1 ? plainNoFeedback : v <= 4 ? plainDelay : v <= 7 ? phaser : amplitude;

            if (newForm == form)
                return;

            form = newForm;
            wetGain = 1.0f;
            // Feedback goes only to the forms that use it and feedforward only to the phaser, both
            // taken from the stored setting, so switching forms restores them.
            feedback = newForm == plainNoFeedback ? 0.0f : feedbackParam;
            feedforward = newForm == phaser ? -feedbackParam : 0.0f;
            return;
        }

        case 1:
            if (value == delayMs)
                return;

            // Delay is clamped to 0 to 10000 ms; the rings grow before depthSamples is taken from
            // the new delay, and any depth glide is cancelled.
            delayMs = std::clamp (value, 0.0f, 10000.0f);
            delaySamples = (std::uint32_t) (delayMs * 0.001f * sampleRate);
            growRings();
            depthSamples = (std::uint32_t) ((float) delaySamples * depth);
            glideCounter = 0;
            glideTarget = depthSamples;
            return;

        case 2:
            setDepth (value);
            return;

        case 3:
            if (value == rateHz)
                return;

            rateHz = std::clamp (value, 0.0f, 1000.0f);
            phaseIncrement = rateHz * 2.0f / sampleRate;
            return;

        case 4:
            if (value == stereoPhase)
                return;

            // Moves the right phase by half the change in this setting plus the right phase
            // setting, then wraps it; with that setting at 0, raising this one from 0 to 1 shifts
            // the right LFO by 0.5 units, a quarter cycle.
            phaseRight += (value - stereoPhase) * 0.5f + rightPhaseParam;

            if (phaseRight > 1.0f)
                phaseRight -= 2.0f;

            phaseRight = wrapPhase (phaseRight);
            stereoPhase = value;
            return;

        case 5:
            if (value == feedbackParam)
                return;

            feedbackParam = value;

            // Only the plain delay and the phaser take the new value at once; other forms keep it
            // for the next form change.
            if (form == plainDelay)
            {
                feedback = value;
            }
            else if (form == phaser)
            {
                feedback = value;
                feedforward = -value;
            }
            return;

        case 6:
            if (value == mixParam)
                return;

            mixParam = value;
            dryGain = gainOf (1.0f - value);
            wetMix = gainOf (value);
            return;

        case 7:
            leftPhaseParam = value;
            // Offsets the running phase instead of setting it: 0.5 adds nothing, while 0 and 1
            // shift it by one unit, half a cycle.
            phaseLeft = wrapPhase (phaseLeft + 2.0f * value - 1.0f);
            return;

        case 8:
            rightPhaseParam = value;
            phaseRight = wrapPhase (phaseRight + 2.0f * value - 1.0f);
            return;

        case 9:
            highPassLeft.setFrequency (value);
            highPassRight.setFrequency (value);
            return;

        case 10:
            risingDelay = value >= 0.5f;
            return;

        case 11:
        {
            if (value == toneParam)
                return;

            toneParam = value;
            // Maps tone 0 to 1 onto a low-pass corner from 750 Hz to 15 kHz along a square-root
            // curve: 0 gives 750 Hz, 0.75 gives 15000 - 14250·0.5 = 7875 Hz, 1 gives 15000 Hz.
            const float hz = 15000.0f - 14250.0f * std::sqrt (1.0f - std::clamp (value, 0.0f, 1.0f));
            toneLeft.setFrequency (hz);
            toneRight.setFrequency (hz);
            return;
        }

        default:
            return;
    }
}

float CDSPModulation::getParameter (std::uint32_t index) const
{
    switch (index)
    {
        case 0:  return shapeParam;
        case 1:  return delayMs;
        case 2:  return depth;
        case 3:  return rateHz;
        case 4:  return stereoPhase;
        case 5:  return feedbackParam;
        case 6:  return mixParam;
        case 7:  return leftPhaseParam;
        case 8:  return rightPhaseParam;
        case 9:  return highPassLeft.getFrequency();
        case 10: return risingDelay ? 1.0f : 0.0f;
        case 11: return toneParam;
        default: return 0.0f;
    }
}

void CDSPModulation::setDepth (float value)
{
    value = std::clamp (value, 0.0f, 1.0f);

    if (value == depth)
        return;

    depth = value;
    // A new depth does not jump: the difference to the target is spread evenly over glideLength
    // samples. With a 1000-sample delay at 48000 Hz, going from depth 0.5 to 1 gives a delta of
    // 500 over 12000 samples, about 0.0417 per sample.
    glideTarget = (std::uint32_t) ((float) delaySamples * value);
    glideDelta = (std::int32_t) glideTarget - (std::int32_t) depthSamples;
    glideStep = (float) glideDelta / glideLength;
    glideCounter = (std::int32_t) glideLength;

    // When the target in whole samples does not change, the glide ends at once.
    if (glideStep != 0.0f)
    {
        glideStart = depthSamples;
        glideAccumulator = 0.0f;
    }
    else
    {
        glideCounter = 0;
        depthSamples = glideTarget;
    }
}

void CDSPModulation::advanceGlide (std::int32_t numSamples) noexcept
{
    // Moves in whole blocks, so depth changes in block-sized steps; the last step lands exactly on
    // the target.
    if (glideCounter <= 0)
        return;

    glideCounter -= numSamples;
    glideAccumulator += (float) numSamples * glideStep;
    depthSamples = (std::uint32_t) ((std::int64_t) glideStart + (std::int64_t) glideAccumulator);

    if (glideCounter <= 0)
    {
        glideCounter = 0;
        depthSamples = glideTarget;
    }
}

float CDSPModulation::stepShape (float& phase) const noexcept
{
    phase += phaseIncrement;

    // One subtraction is enough while the increment is below 2, that is while the rate is below
    // the sample rate; the parabola gives 0 at phase -0.5 and 1 at 0.5.
    if (phase > 1.0f)
        phase -= 2.0f;

    return 0.5f + 2.0f * phase * (1.0f - std::abs (phase));
}

//==============================================================================
void CDSPModulation::process (const float* const* inputs, float* const* outputs, std::int32_t numSamples)
{
    if (numSamples <= 0)
        return;

    // The glide moves once for the whole block before any sample, so the block uses one depth
    // throughout.
    advanceGlide (numSamples);

    switch (form)
    {
        case plainNoFeedback:
        case plainDelay:
            if (crossCoupled)
            {
                processCrossCoupled (inputs, outputs, numSamples);
            }
            else
            {
                processPlain (inputs[0], outputs[0], numSamples, phaseLeft, ringLeft, highPassLeft, toneLeft);
                processPlain (inputs[1], outputs[1], numSamples, phaseRight, ringRight, highPassRight, toneRight);
            }
            break;

        case phaser:
            processPhaser (inputs, outputs, numSamples);
            break;

        default:
            processAmplitude (inputs, outputs, numSamples);
            break;
    }
}

void CDSPModulation::skip (std::int32_t numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    advanceGlide (numSamples);

    // Every form steps both phases once per sample.
    for (std::int32_t i = 0; i < numSamples; ++i)
    {
        stepShape (phaseLeft);
        stepShape (phaseRight);
    }

    if (form == plainNoFeedback || form == plainDelay)
    {
        // Only the delay forms write their rings, so only they move the write positions; the
        // skipped span keeps the old samples.
        ringLeft.writeIndex = (ringLeft.writeIndex + (std::uint32_t) numSamples) & ringLeft.mask;
        ringRight.writeIndex = (ringRight.writeIndex + (std::uint32_t) numSamples) & ringRight.mask;
    }
}

void CDSPModulation::process (const double* const* inputs, double* const* outputs, std::int32_t numSamples)
{
    // Passes both channels through unchanged; a negative count copies nothing.
    for (int c = 0; c < 2; ++c)
        if (inputs[c] != outputs[c])
            std::copy (inputs[c], inputs[c] + std::max (0, numSamples), outputs[c]);
}

void CDSPModulation::processPlain (const float* in, float* out, std::int32_t n, float& phase, Ring& ring,
                                   CDSPHiPassMono& highPass, CDSPOnePoleFreq& tone) noexcept
{
    const float swing = (float) depthSamples;
    // With risingDelay the read position goes from delaySamples - depthSamples up to delaySamples
    // as the shape rises; otherwise it falls from delaySamples to delaySamples - depthSamples.
    // With delay 480 and depth 240, s = 1 reads 480 when rising and 240 when falling.
    const float a = risingDelay ? swing : -swing;
    const float b = risingDelay ? (float) (delaySamples - depthSamples) : (float) delaySamples;

    for (std::int32_t i = 0; i < n; ++i)
    {
        const float x = in[i];
        const float s = stepShape (phase);
        // The write follows the read, so the current input reaches this sample's output only
        // through the dry path or feedforward.
        float v = ring.read (s * a + b) * wetGain + x * feedforward;
        v = highPass.processSample (v);
        const float y = tone.tick (v);
        out[i] = x * dryGain + y * wetMix;
        // Flushed before storing so no denormal or non-finite value keeps circulating in the
        // feedback loop.
        ring.write (cdsp::flush (y * feedback + x));
    }
}

void CDSPModulation::processCrossCoupled (const float* const* in, float* const* out, std::int32_t n) noexcept
{
    const float swing = (float) depthSamples;
    const float shortest = (float) (delaySamples - depthSamples);

    for (std::int32_t i = 0; i < n; ++i)
    {
        const float xl = in[0][i], xr = in[1][i];
        const float sl = stepShape (phaseLeft);
        const float sr = stepShape (phaseRight);
        const float vl = ringLeft.read (sl * swing + shortest);
        const float vr = ringRight.read (sr * swing + shortest);
        // Each ring gets the other channel's delayed output as feedback, so echoes alternate
        // between the channels.
        ringLeft.write (cdsp::flush (vr * feedback + xl));
        ringRight.write (cdsp::flush (vl * feedback + xr));
        const float yl = toneLeft.tick (feedback * vr + feedforward * xr);
        const float yr = toneRight.tick (feedback * vl + feedforward * xl);
        out[0][i] = xl * dryGain + yl * wetMix;
        out[1][i] = xr * dryGain + yr * wetMix;
    }
}

void CDSPModulation::processPhaser (const float* const* in, float* const* out, std::int32_t n) noexcept
{
    // Each stage is a first-order allpass with its state in double; its coefficient (1 - f) / (1 +
    // f) follows the swept frequency fraction.
    auto chain = [] (double* states, float coefficient, float u) noexcept
    {
        for (int k = 0; k < stages; ++k)
        {
            const float y = cdsp::flush ((float) (states[k] - (double) coefficient * u));
            states[k] = cdsp::flush ((double) coefficient * y + u);
            u = y;
        }

        return u;
    };

    for (std::int32_t i = 0; i < n; ++i)
    {
        const float xl = in[0][i], xr = in[1][i];
        // The parabola sweeps the fraction between sweepMinimum and sweepMaximum; a higher
        // fraction gives a smaller coefficient.
        frequencyLeft = stepShape (phaseLeft) * sweepRange + sweepMinimum;
        frequencyRight = stepShape (phaseRight) * sweepRange + sweepMinimum;
        coefficientLeft = (1.0f - frequencyLeft) / (1.0f + frequencyLeft);
        coefficientRight = (1.0f - frequencyRight) / (1.0f + frequencyRight);

        // The previous sample's chain output comes back as feedback before the high-pass.
        float ul = highPassLeft.processSample (cdsp::flush (feedbackLeft * feedback + xl));
        float ur = highPassRight.processSample (cdsp::flush (feedbackRight * feedback + xr));
        ul = chain (allpassLeft, coefficientLeft, ul);
        ur = chain (allpassRight, coefficientRight, ur);
        feedbackLeft = ul;
        feedbackRight = ur;

        out[0][i] = xl * dryGain + toneLeft.tick (ul) * wetMix;
        out[1][i] = xr * dryGain + toneRight.tick (ur) * wetMix;
    }
}

void CDSPModulation::processAmplitude (const float* const* in, float* const* out, std::int32_t n) noexcept
{
    for (std::int32_t i = 0; i < n; ++i)
    {
        const float xl = in[0][i], xr = in[1][i];
        // Gain dips from 1 to 1 - depth as the shape rises; depth 0.4 at the shape's peak gives
        // 0.6 times the input.
        const float vl = (1.0f - stepShape (phaseLeft) * depth) * xl;
        const float vr = (1.0f - stepShape (phaseRight) * depth) * xr;
        out[0][i] = xl * dryGain + toneLeft.tick (highPassLeft.processSample (vl)) * wetMix;
        out[1][i] = xr * dryGain + toneRight.tick (highPassRight.processSample (vr)) * wetMix;
    }
}

// Clears only state that carries sound; phases, glide and ring write positions keep running, as
// skip advances them.
void CDSPModulation::reset()
{
    ringLeft.clear();
    ringRight.clear();
    toneLeft.reset();
    toneRight.reset();
    highPassLeft.reset();
    highPassRight.reset();
    feedbackLeft = feedbackRight = 0.0f;
    frequencyLeft = frequencyRight = 0.0f;
    coefficientLeft = coefficientRight = 0.0f;
    std::fill (std::begin (allpassLeft), std::end (allpassLeft), 0.0);
    std::fill (std::begin (allpassRight), std::end (allpassRight), 0.0);
}
