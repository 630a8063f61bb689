/*
 * Renders the chorus in chunks and can also advance its state without sound. process and skip both
 * split a call where the mix ramp ends, so the gains land on their targets at the same unit on
 * either path. processChunk writes the damped, gain-ramped dry signal and the high-passed input
 * into the ring. renderTaps then reads Hermite-interpolated taps at the moving delays, and the
 * output stage mixes them per mode through the cross filters. skipTaps repeats the delay,
 * smoother, wet-gain and turn updates without reads, and shares turnCountdown with renderTaps so
 * turns fall on the same frames.
 */
#include "engine/ChorusIntReference.h"

#include <algorithm>
#include <utility>

namespace
{
// The ring holds 65536 frames, so integer frame positions wrap with this mask.
constexpr std::uint32_t indexMask = 0xffffu;

/** Third-order Hermite through x-1, x0, x1, x2 at t in [0, 1) between x0 and x1. */
inline float hermite (float xm1, float x0, float x1, float x2, float t) noexcept
{
    // The curve passes through x0 at t = 0 and x1 at t = 1, with slopes taken from the
    // neighbouring samples.
    const float c1 = (x1 - xm1) * 0.5f;
    const float c3 = (x2 - xm1) * 0.5f + 1.5f * (x0 - x1);
    const float c2 = xm1 - x0 + c1 - c3;
    return ((c3 * t + c2) * t + c1) * t + x0;
}

enum Routing { twoTaps = 1, fourTaps = 2 };
} // namespace

ChorusIntReference::ChorusIntReference() = default;
ChorusIntReference::~ChorusIntReference() = default;

std::int32_t ChorusIntReference::process (const float* input, float* output, std::int32_t units)
{
    flushStates();

    if (rampCounter == 0)
    {
        processChunked (input, output, units);
    }
    else if (units < rampCounter)
    {
        // The ramp outlasts this call: all units ramp and only the remaining count shrinks.
        processChunked (input, output, units);
        rampCounter -= units;
    }
    else
    {
        // The ramp ends inside this call. For example, with 10 units left of 32: 10 ramped units,
        // then landing on the targets, then 22 units with held gains.
        const auto first = rampCounter;
        processChunked (input, output, first);
        landOnTargets();
        processChunked (input + 4 * first, output + 4 * first, units - first);
        // A ramp that ended on mix 0 disengages the wet path, and the return value reports it.
        rampCounter = 0;

        if (mixTarget == 0)
            active = 0;
    }

    return active;
}

void ChorusIntReference::landOnTargets() noexcept
{
    // Exactly on the targets rather than on the sum of the steps.
    dryGain = dryTarget;
    wetGain = wetTarget;
    lowpassAmount = lowpassTarget;
    // Zeroing the steps keeps later units from drifting off the targets.
    lowpassStep = dryStep = wetStep = 0.0f;
    onRampEnd();
}

std::int32_t ChorusIntReference::skip (std::int32_t units) noexcept
{
    // Uses the same ramp split as process, so skipped and rendered audio end in the same state.
    if (rampCounter == 0)
    {
        skipChunked (units);
    }
    else if (units < rampCounter)
    {
        skipChunked (units);
        rampCounter -= units;
    }
    else
    {
        const auto first = rampCounter;
        skipChunked (first);
        landOnTargets();
        skipChunked (units - first);
        rampCounter = 0;

        if (mixTarget == 0)
            active = 0;
    }

    return active;
}

void ChorusIntReference::skipChunked (std::int32_t units) noexcept
{
    while (units > 0)
    {
        // At most maxChunkUnits units per pass, the unit count the tap and dry buffers are sized
        // for.
        const auto u = units < maxChunkUnits ? units : maxChunkUnits;

        // The gains step once per unit; a held gain adds nothing.
        if (dryStep != 0.0f || lowpassStep != 0.0f)
        {
            for (std::int32_t k = 0; k < u; ++k)
            {
                dryGain += dryStep;
                lowpassAmount += lowpassStep;
            }
        }

        // processChunk decrements the write index once per frame, two frames per unit, wrapping at
        // 16 bits.
        writeIndex = (std::uint16_t) (writeIndex - 2 * u);

        // Uses the same mode dispatch as processChunk, so the same delays and smoothers advance.
        if (mode == 1)
            skipTaps<twoTaps, false> (2 * u);
        else if (mode == 4)
            skipTaps<fourTaps, true> (2 * u);
        else
            skipTaps<fourTaps, false> (2 * u);

        units -= u;
    }
}

template <int routing>
void ChorusIntReference::turnTaps() noexcept
{
    turnCountdown = turnCheckFrames;

    // The rising member is the tap with a positive step. Opposite steps keep the pair's sum at
    // twice the base delay, so once the rising tap passes maxDelay its partner is below minDelay,
    // and one swap turns both. A check only every 128 frames can overshoot by up to 128 steps,
    // e.g. 128 * 288 = 36864, about 0.56 frame.
    if (maxDelay < (stepA >= 1 ? delayA : delayB))
        std::swap (stepA, stepB);

    // With two taps, C and D are never stepped, so they are not turned either.
    if constexpr (routing != twoTaps)
        if (maxDelay < (stepC >= 1 ? delayC : delayD))
            std::swap (stepC, stepD);
}

template <int routing, bool smoothed>
void ChorusIntReference::skipTaps (std::int32_t frames) noexcept
{
    // renderTaps without the reads: the same steps, smoother updates and turns. Between
    // two turn checks the unsmoothed delays move by whole multiples of their steps.
    for (std::int32_t f = 0; f < frames;)
    {
        // Each run stops at the next turn check, so a turn lands on the same frame as in
        // renderTaps.
        const auto run = std::min (frames - f, turnCountdown);

        if constexpr (smoothed)
        {
            for (std::int32_t i = 0; i < run; ++i)
            {
                // The smoothers take the delays from before this frame's step, as smoothedDelay
                // does in renderTaps.
                const std::uint32_t delays[] = { delayA, delayB, delayC, delayD };

                for (int t = 0; t < 4; ++t)
                {
                    auto& s = smoothers[t];
                    s.state = s.state + (float) delays[t] - s.coefficient * s.state;
                }

                delayA += (std::uint32_t) stepA;
                delayB += (std::uint32_t) stepB;
                delayC += (std::uint32_t) stepC;
                delayD += (std::uint32_t) stepD;
            }
        }
        else
        {
            // Unsigned wrap-around makes the product equal to run repeated additions, negative
            // steps included.
            delayA += (std::uint32_t) stepA * (std::uint32_t) run;
            delayB += (std::uint32_t) stepB * (std::uint32_t) run;

            if constexpr (routing != twoTaps)
            {
                delayC += (std::uint32_t) stepC * (std::uint32_t) run;
                delayD += (std::uint32_t) stepD * (std::uint32_t) run;
            }
        }

        // The wet gain moves after every odd frame of the chunk.
        if (wetStep != 0.0f)
            for (std::int32_t i = f; i < f + run; ++i)
                if ((i & 1) != 0)
                    wetGain += wetStep;

        f += run;
        turnCountdown -= run;

        if (turnCountdown == 0)
            turnTaps<routing>();
    }
}

template <int routing, bool smoothed>
void ChorusIntReference::renderTaps (std::uint16_t start, std::int32_t frames) noexcept
{
    const float* const r = ring;
    auto tap = [r] (std::uint32_t position, int column) noexcept
    {
        // Splits the position into an integer frame and a 16-bit fraction. The curve interpolates
        // between frames n + 1 and n + 2, so the effective delay is one frame longer than the
        // integer part. Higher indices are older frames, because the ring is written downward.
        const auto n = position >> 16;
        const float t = (float) (position & 0xffffu) * (1.0f / 65536.0f);
        return hermite (r[2 * (n & indexMask) + column],
                        r[2 * ((n + 1) & indexMask) + column],
                        r[2 * ((n + 2) & indexMask) + column],
                        r[2 * ((n + 3) & indexMask) + column], t);
    };

    auto smoothedDelay = [] (Smoother& s, std::uint32_t delay) noexcept
    {
        // The smoother is read before it is updated. Its state settles at delay / coefficient, so
        // the rounded output follows the target delay as a one-pole lag with pole 1 - coefficient.
        const auto d = (std::uint32_t) (s.coefficient * s.state + 0.5f);
        s.state = s.state + (float) delay - s.coefficient * s.state;
        return d;
    };

    float* taps = tapBuffer;

    for (std::int32_t f = 0; f < frames; ++f, taps += 4)
    {
        // The frame written f frames into the chunk sits at start - f, wrapped to 16 bits; e.g.
        // start 5 and f 7 give 65534. Adding a delay reaches older frames.
        const std::uint32_t position = (std::uint32_t) (std::uint16_t) (start - f) << 16;
        // The gain is latched for this frame before its per-unit step below.
        const float gain = wetGain;

        if constexpr (smoothed)
        {
            taps[0] = tap (position + smoothedDelay (smoothers[0], delayA), 0) * gain;
            taps[1] = tap (position + smoothedDelay (smoothers[1], delayB), 1) * gain;
            taps[2] = tap (position + smoothedDelay (smoothers[2], delayC), 0) * gain;
            taps[3] = tap (position + smoothedDelay (smoothers[3], delayD), 1) * gain;
        }
        else
        {
            taps[0] = tap (position + delayA, 0) * gain;
            taps[1] = tap (position + delayB, 1) * gain;

            if constexpr (routing != twoTaps)
            {
                taps[2] = tap (position + delayC, 0) * gain;
                taps[3] = tap (position + delayD, 1) * gain;
            }
        }

        // Delays step after the reads, the same order skipTaps keeps.
        delayA += (std::uint32_t) stepA;
        delayB += (std::uint32_t) stepB;

        if constexpr (routing != twoTaps)
        {
            delayC += (std::uint32_t) stepC;
            delayD += (std::uint32_t) stepD;
        }

        if ((f & 1) != 0) // the wet gain moves once per unit of two frames
            wetGain += wetStep;

        // Turn each pair when its rising member has passed the top of the swing. Checked every
        // 128 frames on a running count rather than per call, so the sweep is the same however
        // the host slices its blocks.
        if (--turnCountdown == 0)
            turnTaps<routing>();
    }
}

void ChorusIntReference::processChunk (const float* input, float* output, std::int32_t units)
{
    // start is taken before the input loop moves writeIndex, so renderTaps can locate each frame
    // of this chunk.
    const std::uint16_t start = writeIndex;
    const std::int32_t frames = 2 * units;

    // Input: damped dry path, and the high-passed input into the ring.
    {
        float* dry = dryBuffer;
        const float kL = lowpassLeft.k, kR = lowpassRight.k;
        float sL = lowpassLeft.state, sR = lowpassRight.state;

        for (std::int32_t u = 0; u < units; ++u)
        {
            for (int half = 0; half < 2; ++half, input += 2, dry += 2)
            {
                const float xl = input[0], xr = input[1];
                // The dry path adds lowpassAmount times the one-pole's previous output (k times
                // state), then applies the dry gain. Both gains step once per unit, after its two
                // frames.
                dry[0] = (xl + lowpassAmount * kL * sL) * dryGain;
                dry[1] = (xr + lowpassAmount * kR * sR) * dryGain;
                sL = sL + xl - kL * sL;
                sR = sR + xr - kR * sR;

                // The ring stores right in column 0 and left in column 1; taps A and C read column
                // 0, B and D read column 1.
                float* frame = ring + 2 * writeIndex;
                frame[1] = inputFilterLeft.run (xl);
                frame[0] = inputFilterRight.run (xr);
                --writeIndex;
            }

            dryGain += dryStep;
            lowpassAmount += lowpassStep;
        }

        lowpassLeft.state = sL;
        lowpassRight.state = sR;
    }

    // Taps.
    if (mode == 1)
        renderTaps<twoTaps, false> (start, frames);
    else if (mode == 4)
        renderTaps<fourTaps, true> (start, frames);
    else
        renderTaps<fourTaps, false> (start, frames);

    // Output.
    const float* taps = tapBuffer;
    const float* dry = dryBuffer;

    for (std::int32_t f = 0; f < frames; ++f, taps += 4, dry += 2, output += 2)
    {
        const float a = taps[0], b = taps[1];

        if (mode == 1)
        {
            // Mode 1: renderTaps filled only taps 0 and 1. Each side takes its tap plus dry, minus
            // the other tap through its cross filter, scaled by crossWeight.
            output[0] = a + dry[0] - crossWeight * crossFilterLeft.run (b);
            output[1] = b + dry[1] - crossWeight * crossFilterRight.run (a);
        }
        else if (mode == 3)
        {
            // Mode 3: the left side sums A and B, the right sums C and D, and the cross paths are
            // unweighted.
            output[0] = a + b + dry[0] - crossFilterLeft.run (taps[2]);
            output[1] = taps[2] + taps[3] + dry[1] - crossFilterRight.run (a);
        }
        else
        {
            // Modes 2 and 4, and any other value: A and C go left, B and D go right, with
            // unweighted cross paths.
            output[0] = a + taps[2] + dry[0] - crossFilterLeft.run (b);
            output[1] = b + taps[3] + dry[1] - crossFilterRight.run (a);
        }
    }
}
